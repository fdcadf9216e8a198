#include "net/service_claim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/ntp_packet.h"

namespace {

void SetId(ServiceClaim& c, const char (&id)[5]) { std::memcpy(c.referenceId, id, 4); }

}  // namespace

int8_t PrecisionOf(double seconds) {
  if (!(seconds > 0)) return -30;
  const double p = std::ceil(std::log2(seconds));
  return static_cast<int8_t>(std::clamp(p, -30.0, 10.0));
}

ServiceClaim ClaimFor(const ClaimFacts& f) {
  ServiceClaim c;
  const ClockState* s = f.clock;
  // Counted on from an edge into a leap second, the time would be a second
  // ahead (00:00:00 during 23:59:60): not claimed.
  const bool intoLeap = f.source == TimeSource::kReceiverPps && f.leapAfterEdge &&
                        f.edgeTime + f.sinceEdge >= std::floor(f.edgeTime) + 1;
  const bool receiver =
      (f.source == TimeSource::kReceiverPps && !intoLeap) || (f.source == TimeSource::kReceiver && s);
  if (receiver) {
    const int leap = f.leapPending.value_or(f.leapLabelled ? 1 : 0);
    c.leap = leap > 0 ? 1 : leap < 0 ? 2 : 0;
    c.stratum = 1;
    SetId(c, "GPS\0");
    c.rootDelay = 0;
    if (f.source == TimeSource::kReceiverPps) {
      // Straight from the last edge: as far off as the clock seat found the
      // edges may be, and the counter's run since.
      const SourceEstimate none{ClockSource::kPps, 0, 1e-3, 0.01};
      const SourceEstimate& e = s && s->lastSource.source == ClockSource::kPps ? s->lastSource : none;
      c.precision = PrecisionOf(std::max(e.uncertainty, 1e-9));
      c.rootDispersion = e.bound + f.sinceEdge * kDispersionRate;
      c.referenceTime = f.edgeTime;
    } else {
      // The PC clock checked against the sentences: it may be off by as
      // much as a step would leave alone.
      c.precision = PrecisionOf(s->uncertainty);
      c.rootDispersion = StepAllowanceMs(s->uncertainty) / 1000.0 +
                         f.sinceReference * kDispersionRate;
      c.referenceTime = s->referenceTime;
    }
    return c;
  }
  // A server is passed on only with a stratum of its own to add to.
  if (f.serverFresh && s && s->upstream.stratum >= 1 && s->upstream.stratum <= 15) {
    const UpstreamClaim& u = s->upstream;
    c.leap = u.leap;
    c.stratum = static_cast<uint8_t>(std::min(u.stratum + 1, 15));
    std::memcpy(c.referenceId, u.address, 4);
    c.precision = kPcClockPrecision;
    c.rootDelay = u.rootDelay + u.roundTrip;
    // The server's own error and half the way to it, what the last reply
    // found the clock off (a slew may still be taking it out), and since
    // then the dispersion and how far the clock's rate may be off.
    c.rootDispersion = u.rootDispersion + u.roundTrip / 2 + std::fabs(s->offset) +
                       f.sinceReference * (kDispersionRate + s->skewPpm * 1e-6);
    c.referenceTime = s->referenceTime;
    // A time that may be further off than any client takes is not claimed.
    if (c.rootDelay / 2 + c.rootDispersion <= kMaxRootDistance) return c;
    c = ServiceClaim{};
  }
  c.precision = kPcClockPrecision;
  if (f.serveLocalClock) {
    // An isolated LAN's common time: the PC clock as a local clock.
    c.leap = 0;
    c.stratum = NtpPacket::kLocalClockStratum;
    c.rootDispersion = 0;
    c.referenceTime = f.now;
  }
  return c;
}
