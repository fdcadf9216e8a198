#include "timekeeping/pulse_lock.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Change = PulseLock::Change;

// Delays of a receiver's sentences after its pulse, a second apart: 50 ms,
// straying by 10 ms, plus how far the pulse has moved (s; positive: later).
struct Seconds {
  PulseLock lock;
  double second = 3'976'000'000;
  std::mt19937 rng{5};
  std::normal_distribution<double> noise{0, 0.010};
  Change Next(double pulseMoved) { return lock.Add(second++, 0.05 - pulseMoved + noise(rng), 0.025); }
};

// A pulse that ran free is refused; it is taken back once it is where it
// was and stays there for the short window, not while it stays elsewhere.
TEST(PulseLock, ARefusedPulseIsTakenBackOnlyWhereItWas) {
  const struct { const char* name; double settlesAt; bool back; } cases[] = {
      {"back where it was", 0, true},
      {"steady, 30 ms late", 0.030, false},
      {"steady, 15 ms early", -0.015, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Seconds s;
    for (int i = 0; i < 600; ++i) ASSERT_EQ(s.Next(0), Change::kNone) << i;
    EXPECT_LT(s.lock.Allowance(), 0.010);
    // Runs free at 1000 ppm.
    int freeFor = 0;
    Change change = Change::kNone;
    while (change == Change::kNone && freeFor < 100) change = s.Next(0.001 * ++freeFor);
    ASSERT_EQ(change, Change::kRefused);
    // Within half a minute, though the drift began after ten good ones.
    EXPECT_LT(freeFor, 30);
    EXPECT_GT(s.lock.Moved(), PulseLock::kRefuseFloor);
    EXPECT_LT(s.lock.Moved(), 0.001 * freeFor + 0.005);
    int backAfter = 0;
    for (int i = 1; i <= 900 && backAfter == 0; ++i) {
      if (s.Next(c.settlesAt) == Change::kReturned) backAfter = i;
    }
    if (c.back) {
      EXPECT_GE(backAfter, PulseLock::kShortWindowSeconds);
      EXPECT_LT(backAfter, 300);
      EXPECT_FALSE(s.lock.Refused());
    } else {
      EXPECT_EQ(backAfter, 0);
      EXPECT_TRUE(s.lock.Refused());
    }
  }
}

// A young lock is not refused for one wild delay (a burst held back by a
// busy line), and the allowance it claims shrinks as the seconds come.
TEST(PulseLock, OneWildDelayRefusesNothing) {
  Seconds s;
  double allowance = 1;
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(s.Next(i == 25 || i == 140 ? -0.150 : 0), Change::kNone) << i;
    if (i == 20 || i == 100 || i == 299) {
      EXPECT_LT(s.lock.Allowance(), allowance) << i;
      allowance = s.lock.Allowance();
    }
  }
  EXPECT_LT(allowance, 0.010);
}

}  // namespace
