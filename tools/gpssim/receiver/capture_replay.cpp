/*
 * Replays a recorded capture: its records are grouped into cycles, each cycle is placed on a
 * receiver-time instant, and that instant becomes a PC-clock due time with re-timed bytes. The
 * constructor finds the period and places the first cycle. Each Next() hands out the pending
 * placement and then places the following cycle, so nextDue and the fit test always compare two
 * consecutive cycles. The placement state (previous instant, last label and its instant, anchor)
 * lives across calls, and only the label history is cleared when a loop round restarts.
 */
#include "receiver/capture_replay.h"

#include <cmath>
#include <limits>

#include "receiver/nmea_text.h"

namespace sim {
namespace {

constexpr int64_t kLongestSpacing = 60 * kNanosPerSecond;
// The line's idle time before the next cycle with padding.
constexpr double kBusyLineIdle = 0.003;
constexpr size_t kLongestSentence = 82;

// Rounds toward negative infinity, where plain division truncates: FloorDiv(-7, 10) is -1 while -7
// / 10 is 0, so instants before the epoch still fall in the right second.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The first instant at or after `bound` whose fraction of a second is that
// of `label`.
int64_t FirstWithFraction(int64_t bound, int64_t label) {
  // Labels are nanoseconds of the day and not negative, so the remainder is the label's fraction.
  // Example: a fraction of 0.25 s with bound 3.4 s gives t = 3.25 s, which is below the bound, so
  // the result is 4.25 s.
  const int64_t fraction = label % kNanosPerSecond;
  int64_t t = FloorDiv(bound, kNanosPerSecond) * kNanosPerSecond + fraction;
  if (t < bound) t += kNanosPerSecond;
  return t;
}

}  // namespace

CaptureReplay::CaptureReplay(std::string_view body, const ReplayOptions& options, double start)
    : cycles_(GroupCycles(SplitCapture(body))), options_(options), start_(start) {
  period_ = CyclePeriod(cycles_);
  if (!cycles_.empty()) pending_ = Place();
}

double CaptureReplay::LineSeconds(size_t bytes) const {
  return static_cast<double>(bytes) * 10.0 / options_.baud;
}

double CaptureReplay::DueOf(int64_t replay) const {
  return static_cast<double>(replay) / kNanosPerSecond - options_.labelOffset + options_.delay -
         options_.offset;
}

std::optional<CaptureReplay::Placed> CaptureReplay::Place() {
  if (nextIndex_ == cycles_.size()) {
    if (!options_.loop) return std::nullopt;
    nextIndex_ = 0;
    lastLabel_.reset();  // a new round starts anew
  }
  const size_t index = nextIndex_++;
  const std::optional<int64_t>& label = cycles_[index].label;
  int64_t replay = 0;
  if (!previous_) {
    // The first cycle: its label on the current second, or the next one
    // when that is past.
    const int64_t second = static_cast<int64_t>(std::floor(start_)) * kNanosPerSecond;
    // Worked case: start 100.9, label fraction 0.5, delay 0.1 and both offsets 0. Replay is 100.5
    // with due 100.6, so behind is 0.3, one whole second is added, and replay becomes 101.5 with
    // due 101.6, never before start.
    replay = second + (label ? *label % kNanosPerSecond : 0);
    const double behind = start_ - DueOf(replay);
    if (behind > 0) replay += static_cast<int64_t>(std::ceil(behind)) * kNanosPerSecond;
  } else if (!label) {
    replay = *previous_ + period_;
  } else {
    // Half a period is the closest a labelled cycle may follow the previous one, whether it keeps
    // its spacing or starts anew.
    const int64_t earliest = *previous_ + period_ / 2;
    bool spaced = false;
    if (lastLabel_) {
      // The capture's spacing from the last labelled cycle is kept only when it moves forward,
      // spans at most a minute, and does not land before earliest; otherwise the label's fraction
      // is placed afresh.
      const int64_t d = LabelDistance(*lastLabel_, *label);
      replay = lastLabelReplay_ + d;
      spaced = d > 0 && d <= kLongestSpacing && replay >= earliest;
    }
    if (!spaced) replay = FirstWithFraction(earliest, *label);
  }
  previous_ = replay;
  if (label) {
    lastLabel_ = label;
    lastLabelReplay_ = replay;
    // Maps the label's whole second of the day to the replay's whole Unix second. Unlabelled
    // cycles keep the last anchor, so their sentences move with the previous labelled cycle's.
    anchor_ = RetimeAnchor{*label / kNanosPerSecond, FloorDiv(replay, kNanosPerSecond)};
  }
  return Placed{index, replay, anchor_};
}

std::string CaptureReplay::Bytes(const Placed& placed) const {
  std::string bytes;
  for (const CaptureRecord& record : cycles_[placed.index].records) {
    // Only sentences are re-timed; binary records pass unchanged, and nothing is re-timed before
    // the first labelled cycle.
    if (record.kind == RecordKind::kSentence && placed.anchor)
      bytes += RetimeSentence(record.bytes, *placed.anchor);
    else
      bytes += record.bytes;
  }
  return bytes;
}

std::optional<ReplayBurst> CaptureReplay::Next() {
  if (!pending_) return std::nullopt;
  const Placed current = *pending_;
  ReplayBurst burst;
  burst.due = DueOf(current.replay);
  burst.bytes = Bytes(current);
  // The next cycle must be placed before nextDue can be known.
  pending_ = Place();
  burst.nextDue = pending_ ? DueOf(pending_->replay) : std::numeric_limits<double>::infinity();
  const double end = burst.due + LineSeconds(burst.bytes.size());
  burst.fits = end <= burst.nextDue;
  if (options_.busyLine && std::isfinite(burst.nextDue)) {
    // Bytes that still fit before the next burst after leaving the idle gap. Example at 4800 baud
    // with 0.2 s to spare: (0.2 - 0.003) * 480 = 94.56, so 94 bytes of padding.
    const double spare = (burst.nextDue - end - kBusyLineIdle) * options_.baud / 10.0;
    if (spare >= static_cast<double>(kSmallestPadding))
      burst.bytes += Padding(static_cast<size_t>(spare));
  }
  return burst;
}

std::string CaptureReplay::Padding(size_t size) {
  std::string out;
  // Uses as few sentences of at most 82 characters as possible, with lengths differing by at most
  // one: 94 bytes become two sentences of 47.
  const size_t count = (size + kLongestSentence - 1) / kLongestSentence;
  for (size_t i = 0; i < count; ++i) {
    const size_t length = size / count + (i < size % count ? 1 : 0);
    std::string body = "GPTXT,01,01,02,";
    // Each sentence is '$', the 15-character prefix, the text and "*hh\r\n", which is 21
    // characters plus the text; `size` must be at least 21.
    const size_t text = length - kSmallestPadding;
    for (size_t k = 0; k < text; ++k) body += "BUSY LINE "[k % 10];
    out += NmeaSentence(body);
  }
  return out;
}

}  // namespace sim
