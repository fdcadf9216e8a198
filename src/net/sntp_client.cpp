/*
 * The SNTP client's side of an exchange. NtpSchedule picks the 5-minute marks when a periodic
 * request is due, and SendSntpRequest builds the request, signs it when a key is set, and sends
 * it. It also records T1, the counter count, the transmitted bytes and the host, then starts the
 * reply wait. OnReply passes each Mode 4 packet to Judge, which matches it to that request, checks
 * its code and runs CheckReply; then either Refuse applies the server's kisses or ApplySntpReply
 * hands the server time to the clock discipline. Every outcome goes out as a ClientReport through
 * the optional report callback.
 */
#include "net/sntp_client.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "common/ip_address.h"
#include "common/text_format.h"
#include "common/time_arithmetic.h"
#include "net/ntp_auth.h"
#include "net/ntp_mac.h"
#include "net/ntp_packet.h"

namespace {

// Held by shared_ptr so the lambda stays copyable into std::function while every copy draws from
// the one engine, seeded once.
std::function<uint32_t()> SystemRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return static_cast<uint32_t>((*engine)()); };
}

}  // namespace

void NtpSchedule::Start(int minute) {
  // Rounds up to the next mark strictly after `minute`: 12 gives 15, 15 gives 20, and 55 gives 60,
  // which wraps to 0.
  const int next = (minute + 5) / 5 * 5;
  NextNtpMinute = next == 60 ? 0 : next;
}

bool NtpSchedule::Due(int minute, int second, int ntpIntv) {
  // Only the awaited mark passes, and it moves on before returning, so a second call in the same
  // minute fails. With ntpIntv 15 the third counted mark is due; below 5, ntpIntv / 5 is 0 and
  // every mark is due.
  if (ntpIntv == 0 || second != 0 || minute % 5 != 0 || minute != NextNtpMinute) return false;
  NextNtpMinute = NextNtpMinute + 5 >= 60 ? 0 : NextNtpMinute + 5;
  return ++NtpRequestCount >= ntpIntv / 5;
}

bool FromServer(const std::string& server, const std::string& from) {
  const std::optional<std::string> address = CanonicalAddress(server);
  // No canonical address: the server is a host name, so the sender cannot be compared and is
  // accepted.
  if (!address) return true;
  return *address == from;
}

int BackOff::Next(int32_t ntpIntv) {
  // The cap is in ticks of 100 ms, ntpIntv minutes times 600. With ntpIntv 1 the waits run 50,
  // 100, 200, 400, 600, 600 and so on.
  const int cap = ntpIntv > 0 ? ntpIntv * 600 : 600;
  last_ = std::min(cap, last_ > 0 ? 2 * last_ : kFirstTicks);
  return last_;
}

SntpClient::SntpClient(const SntpClientDeps& deps) : d_(deps) {
  // An empty `random` falls back to the entropy-seeded engine.
  if (!d_.random) d_.random = SystemRandom();
}

void SntpClient::NewConnection(bool keepKisses) {
  lookupFailureTold_ = false;
  lastAnswer_.reset();
  unanswered_ = false;
  // Stopping the wait makes Judge ignore any late reply to the previous connection's request.
  Cancel();
  if (!keepKisses) ForgetKisses();
}

bool SntpClient::SendSntpRequest(ClientRole role, TimeSource source, int tag) {
  // Reset even when nothing is sent, so the schedule counts a full interval from this attempt.
  schedule.NtpRequestCount = 0;
  if (denied_ || holdTicks_ > 0) {
    if (tag == kSendByButton) {
      Report(denied_ ? ClientReport::Kind::kDenied : ClientReport::Kind::kHeld, role,
             d_.time.clock.GetLocalTime());
    }
    return false;
  }
  const NtpKey* key = nullptr;
  // ServerKey 0 sends unsigned; a nonzero key missing from the table, or with no table at all,
  // stops the request and is always reported.
  if (d_.settings.ServerKey != 0) {
    key = keys_ != nullptr ? keys_->Find(static_cast<uint32_t>(d_.settings.ServerKey)) : nullptr;
    if (key == nullptr) {
      Report(ClientReport::Kind::kNoKey, role, d_.time.clock.GetLocalTime());
      return false;
    }
  }
  NtpPacket request;
  request.LeapIndicator = 0;
  request.Version = 4;
  request.Mode = NtpPacket::kModeClient;

  const ServiceInstant now = ServiceNow(d_.time, source);
  NtpTimestampEncode(now.ntpSeconds, request.Transmit);
  // Overwrites the low 20 bits of the 64-bit timestamp: bytes 7 and 6 whole, and only the low
  // nibble of byte 5 (mask 0x0F for i = 2). requestTime_ keeps the unrandomised time.
  const uint32_t noise = d_.random() & kRandomFractionMask;
  for (int i = 0; i < 3; ++i) {
    const auto mask = static_cast<uint8_t>(kRandomFractionMask >> (8 * i));
    uint8_t& b = request.Transmit[7 - i];
    b = static_cast<uint8_t>((b & ~mask) | (static_cast<uint8_t>(noise >> (8 * i)) & mask));
  }
  requestTime_ = now.ntpSeconds;
  // The count read with T1; Judge derives T4 from it.
  RequestSentCount = now.count;
  std::memcpy(requestTransmit_, request.Transmit, 8);
  requestHost_ = d_.settings.ServerIpAddr;
  requestByButton_ = tag == kSendByButton;
  const auto header = request.Bytes();
  requestKey_ = key;
  unauthenticSeen_ = false;
  if (key != nullptr) {
    const std::vector<uint8_t> bytes = WithMac(header, *key, std::min(MacLength(key->type), kMaxV4MacBytes));
    d_.udp.Send(requestHost_, kNtpPort, bytes.data(), bytes.size(), tag);
  } else {
    d_.udp.Send(requestHost_, kNtpPort, header.data(), header.size(), tag);
  }
  // Judge takes a reply only while this wait runs.
  replyWait_.Start();
  return true;
}

SntpClient::ReplyOutcome SntpClient::OnReply(const ReceivedReply& reply, ClientRole role) {
  const ReplyOutcome outcome = Judge(reply, role);
  // Ignored and unauthentic replies leave the wait running, so they do not count as the
  // connection's answer.
  if (role == ClientRole::kNetwork && outcome != ReplyOutcome::kIgnored &&
      outcome != ReplyOutcome::kUnauthentic) {
    lastAnswer_ = outcome;
    unanswered_ = false;
  }
  return outcome;
}

SntpClient::ReplyOutcome SntpClient::Judge(const ReceivedReply& reply, ClientRole role) {
  if (!replyWait_.Running() || !FromServer(requestHost_, reply.fromAddress) ||
      reply.fromPort != kNtpPort || std::memcmp(reply.packet.Originate, requestTransmit_, 8) != 0) {
    Ignored("NTP応答", reply.fromPort == kNtpPort
                           ? reply.fromAddress
                           : StrPrintf("%s:%u", reply.fromAddress.c_str(), reply.fromPort));
    return ReplyOutcome::kIgnored;
  }
  // Taken before the code check so that a refusal for an unsigned reply still carries its arrival
  // time.
  const LocalTimeRecord arrival = NtpSecondsToLocalTime(reply.arrivalNtp, d_.settings.TimeZone);
  // A keyed request takes only a reply signed with its key. Anything else (a
  // kiss or a crypto-NAK too) may come from whoever saw the request, racing
  // the server: it is told and dropped before it is looked at, and the
  // signed answer is awaited still.
  if (requestKey_ != nullptr && !ReplyAuthentic(*requestKey_, reply.datagram.data(), reply.datagram.size())) {
    unauthenticSeen_ = true;
    const bool nak = AuthenticatorOf(reply.datagram.data(), reply.datagram.size()).IsCryptoNak();
    Refuse(nak ? ReplyFault::kCryptoNak : ReplyFault::kNotAuthentic, reply, ExchangeTimes{}, role, arrival);
    return ReplyOutcome::kUnauthentic;
  }
  // The request is answered: its origin is not taken again.
  replyWait_.Stop();

  // T4 is T1 carried on by the counter to the datagram's arrival.
  const NtpPacket& p = reply.packet;
  ExchangeTimes times;
  times.t1 = requestTime_;
  times.t2 = NtpTimestampDecode(p.Receive, times.t1);
  times.t3 = NtpTimestampDecode(p.Transmit, times.t1);
  // arrivalCount is read when the datagram is handled, so the queueing wait is taken off. For
  // example, a span of 0.120 s and 0.020 s waited give T4 = T1 + 0.100.
  times.t4 = times.t1 + CountSpan(d_.time.counter, RequestSentCount, reply.arrivalCount) -
             reply.waitedSeconds;
  const ReplyFault fault = CheckReply(p, times);
  if (fault != ReplyFault::kNone) return Refuse(fault, reply, times, role, arrival);
  // A fit reply makes the next "RATE" kiss hold for the first 5 seconds again.
  rateBackOff_.Reset();
  return ApplySntpReply(reply, times, role);
}

SntpClient::ReplyOutcome SntpClient::Refuse(ReplyFault fault, const ReceivedReply& reply,
                                            const ExchangeTimes& times, ClientRole role,
                                            const LocalTimeRecord& arrival) {
  ReplyOutcome outcome = ReplyOutcome::kRejected;
  if (fault == ReplyFault::kKissRate) {
    // While holdTicks_ is above 0, SendSntpRequest sends nothing; TickHold counts it down.
    holdTicks_ = rateBackOff_.Next(d_.settings.NtpIntv);
    outcome = ReplyOutcome::kRateKiss;
  } else if (fault == ReplyFault::kKissDeny) {
    // Holds until ForgetKisses, which NewConnection calls unless keepKisses is set.
    denied_ = true;
    outcome = ReplyOutcome::kDenyKiss;
  }
  ClientReport r = ReportOf(ClientReport::Kind::kRefused, role, arrival);
  r.fault = fault;
  r.reply = reply.packet;
  r.times = times;
  Tell(r);
  return outcome;
}

SntpClient::ReplyOutcome SntpClient::ApplySntpReply(const ReceivedReply& reply,
                                                   const ExchangeTimes& times, ClientRole role) {
  const NtpPacket& p = reply.packet;
  const int zone = d_.settings.TimeZone;
  const LocalTimeRecord arrival = NtpSecondsToLocalTime(reply.arrivalNtp, zone);
  const double t4 = times.t4;
  const double delay = times.RoundTrip();
  const double offset = times.Offset();

  // The server's time and the PC's at the arrival, carried on by the counter
  // to the moment the datagram was read; the discipline adds the sync
  // adjustment and refuses a correction of an hour or more. The uncertainty:
  // half the round trip and what the server allows for its own time.
  const double waited = reply.waitedSeconds;
  UpstreamClaim claim = ClaimOf(p, reply.fromAddress);
  claim.roundTrip = std::fabs(delay);
  // Both times are carried to the moment the datagram was read: the server's as t4 + offset +
  // waited, the PC's as t4 + waited.
  const ClockDiscipline::Outcome set =
      d_.discipline.TakeServerTime(t4 + offset + waited, t4 + waited, reply.arrivalCount,
                                   std::fabs(delay) / 2 + claim.rootDispersion, claim, requestByButton_);
  if (set == ClockDiscipline::Outcome::kTooFar) {
    Report(ClientReport::Kind::kTooFar, role, arrival, times);
    return ReplyOutcome::kRefused;
  }
  // Any outcome other than a step or a slew is reported as not set.
  if (set != ClockDiscipline::Outcome::kStepped && set != ClockDiscipline::Outcome::kSlewed) {
    Report(ClientReport::Kind::kNotSet, role, arrival, times);
    return ReplyOutcome::kNotSet;
  }
  // The time reported for kCorrected is the server's time at T4 plus the discipline's sync
  // adjustment.
  const double target = t4 + offset + d_.discipline.SyncOffsetMs() * 0.001;
  Report(ClientReport::Kind::kCorrected, role, NtpSecondsToLocalTime(target, zone), times);
  return ReplyOutcome::kCorrected;
}

void SntpClient::ForgetKisses() {
  holdTicks_ = 0;
  rateBackOff_.Reset();
  denied_ = false;
}

bool SntpClient::TickReplyWait(ClientRole role) {
  // True only on the tick the wait runs out.
  if (!replyWait_.Count()) return false;
  Report(ClientReport::Kind::kNoAnswer, role, d_.time.clock.GetLocalTime());
  if (role == ClientRole::kNetwork) {
    // Only replies not signed with the key came: answered, but not taken.
    unanswered_ = !unauthenticSeen_;
    if (!unanswered_) lastAnswer_ = ReplyOutcome::kRejected;
  }
  return true;
}

ClientReport SntpClient::ReportOf(ClientReport::Kind kind, ClientRole role,
                                  const LocalTimeRecord& at) const {
  ClientReport r;
  r.kind = kind;
  r.role = role;
  r.at = at;
  // Each report carries the hold and the unsigned-reply flag as they stand at that moment.
  r.holdTicks = holdTicks_;
  r.key = d_.settings.ServerKey;
  r.unauthenticSeen = unauthenticSeen_;
  return r;
}

void SntpClient::Report(ClientReport::Kind kind, ClientRole role, const LocalTimeRecord& at,
                        const ExchangeTimes& times) {
  ClientReport r = ReportOf(kind, role, at);
  r.times = times;
  Tell(r);
}

void SntpClient::Tell(const ClientReport& report) {
  if (d_.report) d_.report(report);
}

void SntpClient::Ignored(const std::string& what, const std::string& from) {
  // An ignored report has no role or time of its own; its fields keep their defaults.
  ClientReport r;
  r.kind = ClientReport::Kind::kIgnored;
  r.what = what;
  r.from = from;
  Tell(r);
}
