#include "link/receiver_link.h"

#include <cmath>

#include "common/time_arithmetic.h"
#include "link/receiver_second.h"

namespace {

void AddIntervalSample(PpsTimingRecord& r) {
  r.IntervalCount += 1;
  const double d = static_cast<double>(r.EdgeInterval) - r.IntervalMean;
  r.IntervalMean += d / r.IntervalCount;
  r.IntervalM2 += d * d * (r.IntervalCount - 1) / r.IntervalCount;
  r.Recent.Add(r.EdgeInterval);
}

}  // namespace

void ReceiverLink::OnBytes(const uint8_t* data, size_t size, const CounterCapture& arrival) {
  const uint64_t readStart = assembler_.Position();
  const uint64_t readEnd = readStart + size;
  // The arrival of the byte at a stream position. A record that began in an
  // earlier read was the one under way at the end of the last pass; any
  // other (bytes looked at again after a false frame start) is placed as if
  // the line had been busy since.
  const auto arrivalOf = [&](uint64_t position) {
    if (position < readStart && pendingStart_ == position) return pendingArrival_;
    return MovedBack(arrival, static_cast<double>(readEnd - position) * characterTime_);
  };

  const CounterCapture firstByte = arrivalOf(readStart);
  const CounterCapture burstBefore = burstStart_;
  if (!arrived_ ||
      counter_.SignedSecondsBetween(lastArrival_.counter, firstByte.counter) > kBurstGapSeconds) {
    burstStart_ = firstByte;
  }
  arrived_ = true;
  lastArrival_ = arrival;

  const LineAssembler::PlacedRecordSink note = [&](const LineAssembler::Record& r) {
    const size_t offset = sentenceBuffer.Text().size();
    if (!sentenceBuffer.Append(r.text)) return;
    const CounterCapture start = arrivalOf(r.firstByte);
    // A record under way when this read began a new burst is of the one before.
    const CounterCapture& burst = r.firstByte < readStart ? burstBefore : burstStart_;
    if (textBursts.empty() || textBursts.back().start.counter != start.counter ||
        textBursts.back().start.pcNtp != start.pcNtp ||
        textBursts.back().burst.counter != burst.counter) {
      textBursts.push_back({offset, start, burst});
    }
  };
  assembler_.ChunkReady(data, size, note);
  const std::optional<uint64_t> pending = assembler_.PendingStart();
  if (pending && *pending >= readStart) pendingArrival_ = arrivalOf(*pending);
  pendingStart_ = pending;
}

CounterCapture ReceiverLink::MovedBack(const CounterCapture& capture, double seconds) const {
  if (seconds <= 0) return capture;
  CounterCapture moved = capture;
  moved.counter = capture.counter - counter_.CountsIn(seconds);
  if (capture.pcNtp != 0) moved.pcNtp = capture.pcNtp - seconds;
  if (capture.pcLocal.Year != 0) {
    // Plain arithmetic on the record: the zone does not enter.
    const double wholeMs = std::round(seconds * 1000) * 0.001;
    moved.pcLocal = NtpSecondsToLocalTime(LocalTimeToNtpSeconds(capture.pcLocal, 0) - wholeMs, 0);
  }
  return moved;
}

void ReceiverLink::ForgetBeforeJump() {
  ClearText();
  assembler_.Reset();
  pendingStart_.reset();
  arrived_ = false;
  pulseEdges_.ForgetTiming();
}

void ReceiverLink::OnBytes(const uint8_t* data, size_t size) {
  CounterCapture now;
  now.counter = counter_.Now();
  OnBytes(data, size, now);
}

EdgeOutcome ReceiverLink::OnDsrChange(PpsTimingRecord& r, const EdgeCapture& change) {
  EdgeCapture edge = change;
  static_cast<CounterCapture&>(edge) = MovedBack(change, pulseDelay_);
  EdgeOutcome outcome;
  const bool leading = pulseEdges_.IsLeadingEdge(edge, arrived_ ? &burstStart_ : nullptr);
  r.MarkPulseSeen();
  if (!leading || !r.PpsArmed()) return outcome;
  outcome.armed = true;
  r.PrevEdgeCount = r.EdgeCount;
  r.EdgeCount = edge.counter;
  r.EdgeInterval = r.EdgeCount - r.PrevEdgeCount;  // unsigned: one wrap is fine
  if (r.IntervalBroken) {
    r.IntervalBroken = false;
    r.InvalidateTime();
  } else {
    if (r.EdgeInterval < r.IntervalStatsLimit) AddIntervalSample(r);
    if (r.EdgeInterval < r.IntervalMin || r.EdgeInterval > r.IntervalMax) {
      r.InvalidateTime();
      outcome.outsideWindow = true;
      outcome.interval = r.EdgeInterval;
    }
  }

  if (r.TimeValid() && r.TimeReady && !r.LeapSecond) {
    PcEdgeTime = LocalTimeToNtpSeconds(edge.pcLocal, r.TimeZone);
    PcEdgeFine = edge.pcNtp;
    RxEdgeTime = ReceiverSecondNtp(r, PcEdgeTime);
    outcome.timeTaken = true;
  }
  edgeOffsets.push_back(sentenceBuffer.Text().size());
  r.DisarmPulse();
  return outcome;
}
