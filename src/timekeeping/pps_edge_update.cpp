#include "timekeeping/pps_edge_update.h"

#include <algorithm>
#include <cmath>

#include "common/text_format.h"
#include "timekeeping/interval_window.h"
#include "timekeeping/pulse_lock.h"
#include "timekeeping/second_edge.h"
#include "timekeeping/second_processing.h"
#include "timekeeping/trusted_clock_check.h"


namespace {

// An edge's jitter (one standard deviation) beyond which the user is told.
constexpr double kEdgeStrayTold = 0.001;

// How far one edge's time strays (s), from the spread of the edge
// intervals (each has the jitter of two edges); a millisecond until the
// statistics tell, or when edges are timed in milliseconds.
double EdgeJitter(const PpsTimingRecord& pps, uint32_t frequency) {
  if (frequency == 0 || pps.Intervals.Count() < 10) return 0.001;
  const double spread = pps.Intervals.Deviation() / std::sqrt(2.0);
  return std::max(spread / frequency, 1e-6);
}

// How far one edge's time may be from the true second, as far as can be
// known (s): five robust deviations of the recent intervals (an interval
// holds two edges' strays, so this covers an edge's own several times
// over, and a fixed latency of the same order that no interval can show,
// as a USB adapter's polling has), never below the edge worker's wake-up,
// plus the user's stated uncertainty of the pulse's delay, or, with none
// stated, the USB adapter's latency. Until enough intervals tell (after a
// connection, and again each time the statistics start anew), 10 ms, or
// what the intervals told before when that was more.
double EdgeBound(const PpsTimingRecord& pps, PulseChecks& pulses, const Settings& settings,
                 uint32_t frequency) {
  // What no edge shows: the user's stated uncertainty, or a USB adapter's latency.
  const double unseen =
      settings.PpsSpreadUs * 1e-6 + (pulses.UnseenPulseLatency ? pulses.UnseenPulseLatency->seconds : 0);
  if (frequency == 0 || pps.Recent.Count() < 10) return std::max(0.01, pulses.EdgeBoundSeen) + unseen;
  const double robust = 1.4826 * pps.Recent.MedianAbsoluteDeviation() / frequency;
  pulses.EdgeBoundSeen = std::max(5 * robust, kWakeUpResolution);
  return pulses.EdgeBoundSeen + unseen;
}

// A taken edge whose delay is one the kind's sentences can have: whether
// the pulse stays locked to them. A pulse found drifting no longer serves
// and what was learned of the sentences' delay from it is dropped; both are
// told.
void FollowPulseLock(ReceiverTimeState& st, const TimeKeepingLinks& links, const ArmedEdge& edge,
                     double delay) {
  const bool binary = !links.cfg.NmeaMode;
  switch (st.pulses.Lock.Add(edge.rxEdgeTime, delay, links.burstDelay.For(binary).spread)) {
    case PulseLock::Change::kNone:
      return;
    case PulseLock::Change::kRefused:
      st.takenEdge.MakeStale();
      links.burstDelay.Forget(binary);
      links.reports.LogWithPcTime(StrPrintf(
          "1PPS信号が受信機のセンテンスから次第にずれています(%.0f秒で%+.1fms)。1PPSを使いません",
          st.pulses.Lock.MovedOver(), st.pulses.Lock.Moved() * 1000));
      return;
    case PulseLock::Change::kReturned:
      // The counter is calibrated from its intervals since it is back.
      RestartIntervalStatistics(st.pps);
      links.reports.LogWithPcTime("1PPS信号が受信機のセンテンスと再び合いました。1PPSを使います");
      return;
  }
}

}  // namespace

void PpsEdgeUpdate(ReceiverTimeState& st, const TimeKeepingLinks& links, ServedTimeReference& servedReference,
                   const ArmedEdge& edge) {
  PpsTimingRecord& r = st.pps;
  PulseChecks& pulses = st.pulses;
  ReceiverReports& reports = links.reports;
  NoteSecondEdge(st.timing, links.counterScale, edge.count);
  FollowIntervalWindow(r, pulses, st.takenEdge, links.counterScale, reports, edge);
  // Read after the window is followed: that may calibrate the counter.
  const uint32_t frequency = links.counterScale.CounterFrequency();
  if (r.LeapSecond) st.takenEdge.MakeStale();
  // The time sentence's cycle began this long after the fix it labelled
  // (FixToSecond before this edge): what the second is placed by when the
  // 1PPS goes. A delay the kind's sentences cannot have means the edge is
  // not the receiver's pulse of this second (another source, an extra
  // pulse): the 1PPS and the sentences do not vouch for each other, and the
  // edge is not taken.
  const bool binary = !links.cfg.NmeaMode;
  const double delay =
      r.FixToSecond - links.counterScale.SecondsBetween(st.timing.SecondArrival.counter, edge.count);
  const bool plausible = links.burstDelay.Plausible(binary, delay);
  if (edge.timeTaken) pulses.PpsDisagrees = !plausible;
  if (edge.timeTaken && plausible) FollowPulseLock(st, links, edge, delay);
  // A delay the kind's sentences can have, from a pulse that stays locked
  // to them.
  const bool agrees = plausible && !pulses.Lock.Refused();
  if (edge.timeTaken && !plausible && !pulses.Lock.Refused() && !pulses.PpsDisagreementTold) {
    pulses.PpsDisagreementTold = true;
    reports.LogWithPcTime(StrPrintf(
        "1PPS信号が受信機の時刻と合いません(センテンスの%.0fms後のはずが%.0fms後)。1PPSを使いません",
        links.burstDelay.For(binary).delay * 1000, delay * 1000));
  }
  // Edges that stray by milliseconds come through an adapter that polls
  // the line (USB): what is served from them claims that much, and a delay
  // the user states of the adapter is taken off.
  if (edge.timeTaken && agrees && pulses.UnseenPulseLatency && !pulses.PpsLatencyTold) {
    pulses.PpsLatencyTold = true;
    const std::string driver =
        pulses.UnseenPulseLatency->driver.empty() ? "USB" : pulses.UnseenPulseLatency->driver;
    reports.LogWithPcTime(StrPrintf(
        "1PPS信号はUSB変換器(%s)を経由します。遅れ(最大%.0fms)を配信する時刻の誤差に含めます。"
        "遅れが分かっていれば設定で1PPSの遅れを指定してください",
        driver.c_str(), pulses.UnseenPulseLatency->seconds * 1000));
  }
  if (edge.timeTaken && agrees && !pulses.PpsStrayTold && !pulses.UnseenPulseLatency &&
      links.settings.PpsDelayUs == 0 && r.Recent.Count() >= 10 && EdgeJitter(r, frequency) > kEdgeStrayTold) {
    pulses.PpsStrayTold = true;
    reports.LogWithPcTime(StrPrintf(
        "1PPS信号のタイミングが%.1fmsばらつきます(USB変換器など)。配信する時刻の誤差に含めます。"
        "遅れが分かっていれば設定で1PPSの遅れを指定してください",
        EdgeJitter(r, frequency) * 1000));
  }
  if (edge.timeTaken && agrees) {
    st.takenEdge.Take(edge.rxEdgeTime, edge.count);
    // The served time runs from this edge: only one that agrees.
    servedReference.FromEdge(edge.count, edge.rxEdgeTime);
    links.burstDelay.Learn(binary, delay);
  }
  reports.ShowTimes(Hms(r.LocalHour, r.Minute, r.Second), Hms(r.UtcHour, r.Minute, r.Second));

  ClockMeasurement m;
  m.source = ClockSource::kPps;
  m.reference = edge.rxEdgeTime;
  m.pc = edge.pcEdgeTime;
  m.pcFine = edge.pcEdgeFine;
  m.count = edge.count;
  m.uncertainty = EdgeJitter(r, frequency);
  m.bound = EdgeBound(r, pulses, links.settings, frequency) + pulses.Lock.Allowance();
  m.second = r.Second;
  m.usable = edge.timeTaken && agrees && !r.LeapSecond;
  m.stamp = ReceiverStamp(r);
  CheckAgainstTrustedClock(st.labels, links, m, false);
  links.discipline.Measure(m);
  if (r.Second % 5 == 0) reports.ShowPcError(StrPrintf("%+lld", static_cast<long long>(m.ErrorMs() / 10)));
}
