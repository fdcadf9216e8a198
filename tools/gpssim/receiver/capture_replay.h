#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/capture_cycles.h"
#include "receiver/sentence_retiming.h"

namespace sim {

struct ReplayOptions {
  double delay = 0.1;   // seconds from the instant a label names to the cycle's first byte
  int labelOffset = 0;  // labels name the second they describe plus this many seconds
  double offset = 0;    // the receiver's time ahead of the PC clock, in seconds
  int baud = 4800;      // the line; 10 bits a character
  bool busyLine = false;  // fill the line between cycles with $GPTXT sentences
  bool loop = false;      // start again at the end, times going on
};

// One cycle as it goes on the line.
struct ReplayBurst {
  double due = 0;      // PC clock (Unix seconds) when its first byte goes out
  double nextDue = 0;  // the next burst's; infinity after the last
  std::string bytes;   // re-timed, with any padding
  bool fits = true;    // its bytes are out at the baud rate before the next is due
};

// A capture replayed as if sent now: the cycles (see GroupCycles) in order,
// their labels and dates moved by whole seconds so that the first cycle's
// label falls on the current second, keeping its fraction, and later ones
// keep their spacing. A label that goes back, or jumps ahead more than a
// minute (a capture spliced together), and the first cycle of each round
// with `loop`, start anew: the first instant with the label's fraction at
// least half a period after the previous cycle. Cycles without a label
// follow one period after the previous one.
class CaptureReplay {
 public:
  // `body` is the capture's receiver bytes (see CaptureBody); `start` the PC
  // clock now, in Unix seconds.
  CaptureReplay(std::string_view body, const ReplayOptions& options, double start);

  bool Empty() const { return cycles_.empty(); }
  int64_t Period() const { return period_; }
  // The bursts in order; none after the last when not looping.
  std::optional<ReplayBurst> Next();

  // Seconds that `bytes` bytes take on the line.
  double LineSeconds(size_t bytes) const;

  // Padding of exactly `size` bytes (at least 21): $GPTXT sentences of at
  // most 82 characters with good checksums.
  static std::string Padding(size_t size);
  static constexpr size_t kSmallestPadding = 21;

 private:
  struct Placed {
    size_t index;
    int64_t replay;  // the instant the cycle's label names, as receiver time in Unix nanoseconds
    std::optional<RetimeAnchor> anchor;  // how its sentences are re-timed
  };
  std::optional<Placed> Place();
  double DueOf(int64_t replay) const;
  std::string Bytes(const Placed& placed) const;

  std::vector<CaptureCycle> cycles_;
  ReplayOptions options_;
  double start_;
  int64_t period_ = kNanosPerSecond;
  // Placement state.
  size_t nextIndex_ = 0;
  std::optional<int64_t> previous_;     // replay instant of the last cycle placed
  std::optional<int64_t> lastLabel_;    // label of the last labelled cycle placed...
  int64_t lastLabelReplay_ = 0;         // ...and its replay instant
  std::optional<RetimeAnchor> anchor_;  // of the last labelled cycle
  std::optional<Placed> pending_;
};

}  // namespace sim
