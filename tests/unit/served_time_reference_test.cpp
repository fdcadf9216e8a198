#include "timebase/served_time_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The reference gives back each time exactly as it was given, to the last
// bit of the double, with its era: a date after the NTP era rolls over
// (2036) stays after it, and the count is kept beside it.
TEST(ServedTimeReference, KeepsTheTimeToTheBit) {
  const double times[] = {
      3'976'000'000.0,                                 // 2025, a whole second
      3'976'000'000.0 + 0.1234567,                     // a fine fraction
      std::nextafter(3'976'000'000.0 + 0.5, 0.0),      // the last step below the half
      4'294'967'295.0 + 0.999999,                      // just before the era rolls over
      4'294'967'296.0 + 0.25,                          // just after it
      4'294'967'296.0 * 2 + 12.375,                    // a later era
  };
  uint32_t count = 0xFFFF'FFF0u;
  for (const double t : times) {
    ServedTimeReference r;
    r.FromEdge(count, t);
    EXPECT_EQ(r.Time(), t) << std::hexfloat << t;
    EXPECT_EQ(r.Count(), count);
    count += 7;
  }
}

}  // namespace
