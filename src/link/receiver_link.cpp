#include "link/receiver_link.h"

#include <algorithm>
#include <cmath>

#include "common/time_arithmetic.h"
#include "link/receiver_second.h"

namespace {

void AddIntervalSample(PpsTimingRecord& r) {
  r.Intervals.Add(r.EdgeInterval);
  r.Recent.Add(r.EdgeInterval);
}

}  // namespace

void ReceiverLink::OnBytes(const uint8_t* data, size_t size, const CounterCapture& arrival) {
  const uint64_t readStart = assembler_.Position();
  const uint64_t readEnd = readStart + size;
  // Since the read before this one was taken; its bytes came in after that.
  const double sincePrevious =
      arrived_ ? counter_.SignedSecondsBetween(lastArrival_.counter, arrival.counter) : 0;
  if (sincePrevious > 0 && sincePrevious <= kBurstGapSeconds) {
    pace_.Add(size, sincePrevious);
    NotePace();
  }
  // The byte at a stream position. A record that began in an earlier read
  // was the one under way at the end of the last pass; any other (bytes
  // looked at again after a false frame start) is placed as if the line had
  // been busy since, but not before the read ahead was taken.
  const auto byteAt = [&](uint64_t position) {
    if (position < readStart && pendingStart_ == position) return pendingByte_;
    const bool inThisRead = position >= readStart;
    return PlacedByte{arrival, readEnd - position, inThisRead && sincePrevious > 0 ? sincePrevious : 0};
  };

  const PlacedByte firstByte = byteAt(readStart);
  const CounterCapture firstByteNow = Placed(firstByte);
  const PlacedByte burstBefore = burstByte_;
  if (!arrived_ ||
      counter_.SignedSecondsBetween(lastArrival_.counter, firstByteNow.counter) > kBurstGapSeconds) {
    burstStart_ = firstByteNow;
    burstByte_ = firstByte;
  }
  arrived_ = true;
  lastArrival_ = arrival;

  const LineAssembler::PlacedRecordSink note = [&](const LineAssembler::Record& r) {
    const size_t offset = sentenceBuffer.Text().size();
    if (!sentenceBuffer.Append(r.text)) return;
    const PlacedByte start = byteAt(r.firstByte);
    // A record under way when this read began a new burst is of the one before.
    const PlacedByte& burst = r.firstByte < readStart ? burstBefore : burstByte_;
    if (placedBursts_.empty() || !(placedBursts_.back().start == start) ||
        !(placedBursts_.back().burst == burst)) {
      placedBursts_.push_back({offset, start, burst});
    }
  };
  assembler_.ChunkReady(data, size, note);
  const std::optional<uint64_t> pending = assembler_.PendingStart();
  if (pending && *pending >= readStart) pendingByte_ = byteAt(*pending);
  pendingStart_ = pending;
}

CounterCapture ReceiverLink::Placed(const PlacedByte& byte) const {
  double back = static_cast<double>(byte.bytesAfter) * CharacterTime();
  if (byte.sinceReadAhead > 0) back = std::min(back, byte.sinceReadAhead);
  return MovedBack(byte.read, back);
}

std::vector<TextBurst> ReceiverLink::TextBursts() const {
  std::vector<TextBurst> bursts;
  bursts.reserve(placedBursts_.size());
  for (const PlacedBurst& b : placedBursts_) bursts.push_back({b.offset, Placed(b.start), Placed(b.burst)});
  return bursts;
}

void ReceiverLink::SetCharacterTime(double seconds) {
  if (seconds == characterTime_) return;
  characterTime_ = seconds;
  pace_.Forget();
  paceTold_ = false;
  paceNews_.reset();
}

double ReceiverLink::CharacterTime() const {
  const double pace = pace_.CharacterTime();
  if (pace <= 0) return !speedlessDriver_.empty() ? 0 : characterTime_;
  if (!speedlessDriver_.empty() || characterTime_ <= 0 || pace < kFasterThanSet * characterTime_) return pace;
  return characterTime_;
}

void ReceiverLink::NotePace() {
  // A line without a speed is told as such when it is opened.
  if (paceTold_ || !speedlessDriver_.empty() || pace_.CharacterTime() <= 0) return;
  const double inUse = CharacterTime();
  if (inUse == characterTime_) return;
  paceTold_ = true;
  paceNews_ = PaceTaken{inUse, characterTime_};
}

std::optional<ReceiverLink::PaceTaken> ReceiverLink::TakePaceNews() {
  std::optional<PaceTaken> news = paceNews_;
  paceNews_.reset();
  return news;
}

CounterCapture ReceiverLink::MovedBack(const CounterCapture& capture, double seconds) const {
  if (seconds <= 0) return capture;
  CounterCapture moved = capture;
  moved.counter = capture.counter - counter_.CountsIn(seconds);
  if (capture.pcNtp != 0) moved.pcNtp = capture.pcNtp - seconds;
  if (capture.pcLocal.Year != 0) {
    // Plain arithmetic on the record: the zone does not enter. With the
    // clock's full resolution at hand the record is made anew from the moved
    // time (the zone is a whole number of seconds), so a move of less than a
    // millisecond still lands in the right one.
    const double local = LocalTimeToNtpSeconds(capture.pcLocal, 0);
    if (capture.pcNtp != 0) {
      const double zone = std::round(local - capture.pcNtp);
      moved.pcLocal = NtpSecondsToLocalTime(moved.pcNtp + zone, 0);
    } else {
      const double wholeMs = std::round(seconds * 1000) * 0.001;
      moved.pcLocal = NtpSecondsToLocalTime(local - wholeMs, 0);
    }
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
