#include "timekeeping/time_jump_watch.h"

#include <cmath>

TimeJumpWatch::Sample TimeJumpWatch::Read() const {
  // The clocks are read between two counts: a thread held between two reads
  // shows as counts far apart, and is read again. The count of a sample is
  // the middle of its two, and half their span how far it may be off.
  Sample best;
  for (int i = 0; i < kReadTries; ++i) {
    Sample s;
    const uint32_t first = counter_.Now();
    s.pc = clock_.ReadNtpSeconds();
    s.boot = clocks_.BootSeconds().value_or(0);
    const uint32_t last = counter_.Now();
    s.count = first + (last - first) / 2;  // unsigned: one wrap is fine
    s.spread = counter_.SecondsBetween(first, last) / 2;
    if (i == 0 || s.spread < best.spread) best = s;
    if (best.spread <= kReadWithin) break;
  }
  return best;
}

double TimeJumpWatch::Slept(const Sample& from, const Sample& to) const {
  if (!clocks_.BootSeconds()) return 0;
  return (to.boot - from.boot) - counter_.SecondsBetween(from.count, to.count);
}

double TimeJumpWatch::Set(const Sample& from, const Sample& to) const {
  const double steady = clocks_.BootSeconds() ? to.boot - from.boot
                                              : counter_.SecondsBetween(from.count, to.count);
  return (to.pc - from.pc) - steady - ownSteps_;
}

bool TimeJumpWatch::Beyond(double jump, const Sample& from, const Sample& to) const {
  // The clocks' rates differ only while the system runs.
  const double span = counter_.SecondsBetween(from.count, to.count);
  return std::fabs(jump) > kThreshold + kRateAllowance * span + from.spread + to.spread + ownStepSpread_;
}

std::optional<TimeJumpWatch::Jump> TimeJumpWatch::Look() {
  Sample now = Read();
  if (!last_) {
    last_ = now;
    ownSteps_ = 0;
    ownStepSpread_ = 0;
    return std::nullopt;
  }
  const Sample from = *last_;
  std::optional<Jump> jump;
  if (Beyond(Slept(from, now), from, now) || Beyond(Set(from, now), from, now)) {
    // Read again: a jump is still there, a held thread is not.
    now = Read();
    if (Beyond(Slept(from, now), from, now)) {
      jump = Jump{Jump::Kind::kResumed, Slept(from, now)};
    } else if (Beyond(Set(from, now), from, now)) {
      jump = Jump{Jump::Kind::kClockSet, Set(from, now)};
    }
  }
  last_ = now;
  ownSteps_ = 0;
  ownStepSpread_ = 0;
  // Long after a jump nothing captured before it is still under way (and
  // the 32-bit count would come round again).
  if (jumped_ && counter_.SecondsBetween(jumpCount_, now.count) > kCaptureWindow) jumped_ = false;
  if (jump) {
    jumped_ = true;
    jumpCount_ = now.count;
  }
  return jump;
}

bool TimeJumpWatch::CapturedBeforeJump(uint32_t count) const {
  if (!jumped_) return false;
  const double before = counter_.SignedSecondsBetween(count, jumpCount_);
  return before >= 0 && before < kCaptureWindow;
}
