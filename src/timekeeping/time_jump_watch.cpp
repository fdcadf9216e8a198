#include "timekeeping/time_jump_watch.h"

#include <cmath>

TimeJumpWatch::Sample TimeJumpWatch::Read() const {
  Sample s;
  s.count = counter_.Now();
  s.pc = clock_.ReadNtpSeconds();
  s.boot = clocks_.BootSeconds().value_or(0);
  return s;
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
  return std::fabs(jump) > kThreshold + kRateAllowance * span;
}

std::optional<TimeJumpWatch::Jump> TimeJumpWatch::Look() {
  Sample now = Read();
  if (!last_) {
    last_ = now;
    ownSteps_ = 0;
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
