// A time jump is told only when the clocks truly moved against each other.
#include "timekeeping/time_jump_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

// The PC clock as a thread sees it that is held (preempted) for `held`
// seconds just before it reads the clock, at the reads chosen.
class HeldClock : public FakeClock {
 public:
  HeldClock(VirtualTime& t) : FakeClock(t), t_(t) {}
  double ReadNtpSeconds() override {
    ++reads_;
    if (std::find(holdAtReads.begin(), holdAtReads.end(), reads_) != holdAtReads.end()) {
      t_.AdvanceTo(t_.Now() + held);
    }
    return FakeClock::ReadNtpSeconds();
  }
  std::vector<int> holdAtReads;
  double held = 0;

 private:
  VirtualTime& t_;
  int reads_ = 0;
};

// A thread held 20 ms between reading the counter and the PC clock, at the
// first look or at a later one, is no jump; a clock set 20 ms by someone
// else is one, and so is a sleep.
TEST(TimeJumpWatch, AHeldReadIsNoJumpButASettingIs) {
  const struct {
    const char* name;
    std::vector<int> holdAtReads;
    double setBy, slept;
    bool told;
  } cases[] = {
      {"held at the first look", {1}, 0, 0, false},
      {"held at a later look", {3}, 0, 0, false},
      {"held twice in a row", {3, 4}, 0, 0, false},
      {"set by someone else", {}, 0.020, 0, true},
      {"a sleep", {}, 0, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake(3'976'000'000.3);
    HeldClock clock(fake.time);
    clock.holdAtReads = c.holdAtReads;
    clock.held = 0.020;
    CounterScale counter(fake.counter);
    TimeJumpWatch watch(counter, fake.counter, clock);
    int told = 0;
    for (int i = 0; i < 6; ++i) {
      if (i == 3 && c.setBy != 0) fake.time.SetPcOffset(fake.time.Pc() - fake.time.Now() + c.setBy);
      if (i == 3 && c.slept != 0) {
        fake.time.Sleep(fake.time.Now(), fake.time.Now() + c.slept);
        fake.time.AdvanceTo(fake.time.Now() + c.slept);
      }
      if (watch.Look()) told += 1;
      fake.time.AdvanceTo(fake.time.Now() + 0.1);
    }
    EXPECT_EQ(told, c.told ? 1 : 0);
  }
}

}  // namespace
