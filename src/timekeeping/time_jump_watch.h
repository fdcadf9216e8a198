#pragma once
#include <cstdint>
#include <optional>

#include "timebase/counter_scale.h"
#include "platform/counter.h"
#include "platform/pc_clock.h"

// Notices that time jumped under the program between two looks: the system
// was suspended (the counter stops then, the boot clock runs on), or the PC
// clock was set by someone else (it moved against the boot clock by more
// than the program's own steps). Without a boot clock the counter stands in
// for it, and a suspend is seen as the PC clock moving.
//
// The three are read together at each look, between two counts (a thread
// held between reads shows as counts apart: read again, and what is left is
// allowed for). A difference that is not there again at once was the
// reading thread being held, not a jump. Clock rates differ by at most the kernel's frequency and slew
// corrections (a thousandth), which the threshold allows for.
class TimeJumpWatch {
 public:
  struct Jump {
    enum class Kind { kResumed, kClockSet } kind = Kind::kClockSet;
    double seconds = 0;  // how long the system slept, or how far the clock was set
  };
  // A jump smaller than this (plus kRateAllowance of the time the system
  // ran since the last look) is not told.
  static constexpr double kThreshold = 0.005;
  static constexpr double kRateAllowance = 1e-3;
  // Events captured this long before a jump was seen may still be handed
  // over after it: counts within it before the jump are from before it.
  static constexpr double kCaptureWindow = 10;
  // A reading of the three whose counts before and after lie further apart
  // than twice this (s) is taken again, up to kReadTries times.
  static constexpr double kReadWithin = 0.0005;
  static constexpr int kReadTries = 3;

  TimeJumpWatch(const CounterScale& counter, Counter& clocks, PcClock& clock)
      : counter_(counter), clocks_(clocks), clock_(clock) {}

  // The program set the PC clock by `seconds`, give or take `spread` (the
  // time the setting took).
  void NoteOwnStep(double seconds, double spread = 0) {
    ownSteps_ += seconds;
    ownStepSpread_ += spread;
  }

  // Looks now; tells a jump since the last look.
  std::optional<Jump> Look();

  // Whether an event captured at `count` was captured before the last jump
  // seen (so its times are from before it).
  bool CapturedBeforeJump(uint32_t count) const;

 private:
  struct Sample {
    uint32_t count = 0;
    double boot = 0;
    double pc = 0;
    double spread = 0;  // how far the three may be apart in time (s)
  };
  Sample Read() const;
  // Suspended time and the PC clock's own movement from `from` to `to`.
  double Slept(const Sample& from, const Sample& to) const;
  double Set(const Sample& from, const Sample& to) const;
  bool Beyond(double jump, const Sample& from, const Sample& to) const;

  const CounterScale& counter_;
  Counter& clocks_;
  PcClock& clock_;
  std::optional<Sample> last_;
  double ownSteps_ = 0, ownStepSpread_ = 0;
  bool jumped_ = false;
  uint32_t jumpCount_ = 0;  // the count at which the last jump was seen
};
