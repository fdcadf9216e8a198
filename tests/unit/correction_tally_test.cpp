// The clock's own rate, told through what the discipline did to the clock.
#include "timekeeping/correction_tally.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fakes/fake_platform.h"

namespace {

// A clock running `rate` fast, measured every second with uniform noise of
// 10 ms (one standard deviation) while a loop slews and changes the
// frequency: the line through the offsets, less what was done, has the
// clock's own rate, within twice its standard error.
TEST(CorrectionTally, TheFittedRateIsTheClocksOwnWhateverTheLoopDid) {
  const double rates[] = {100e-6, -300e-6, 0};
  for (const double rate : rates) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.0173, 0.0173);
    CorrectionTally tally;
    tally.Start(0, 0, true);
    double pcError = 0, frequency = 0;
    for (int t = 1; t <= 600; ++t) {
      pcError += rate + frequency * 1e-6;
      const double offset = pcError + noise(rng);
      tally.Sample(t, offset);
      // Steering: a slew of a tenth of the offset (made within the second)
      // and a frequency that moves toward the rate.
      const double slew = -offset / 10;
      tally.Slewed(t, slew);
      pcError += std::clamp(slew, -CorrectionTally::kSlewRate, CorrectionTally::kSlewRate);
      if (t % 60 == 0) {
        frequency -= 20;
        tally.Frequency(t, frequency);
      }
    }
    const auto fit = tally.RateFit();
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->rate, rate, 2 * fit->error) << rate;
    EXPECT_LT(fit->error, 3e-6);
  }
}

// The fake clock makes every slew asked once a second whole, as the kernel
// does (it once ended each chunk as soon as it began, making half of them).
TEST(FakeClock, MakesEverySlewAskedOnceASecond) {
  FakePlatform fake(3'976'000'000.3);
  const double before = fake.time.Pc() - fake.time.Now();
  for (int i = 0; i < 100; ++i) {
    fake.time.AdvanceTo(fake.time.Now() + 0.15);
    fake.clock.Slew(-33e-6);
    fake.time.AdvanceTo(fake.time.Now() + 0.85);
  }
  fake.time.AdvanceTo(fake.time.Now() + 2);
  // (Times near 4e9 s carry about half a microsecond in a double.)
  EXPECT_NEAR(fake.time.Pc() - fake.time.Now() - before, -3.3e-3, 20e-6);
}

}  // namespace
