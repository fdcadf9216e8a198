/*
 * Finds a steady whole-second offset: it reports the offset once the same whole value repeats
 * kAgreeing times in a row.
 */
#include "timekeeping/second_convention.h"

#include <cmath>

int SecondConvention::WholeSeconds(double error) {
  if (!std::isfinite(error) || std::fabs(error) > 1e6) return 0;
  const double whole = std::round(error);
  // For example, 2.15 rounds to 2 and counts; 2.3 lies 0.3 from 2 and gives 0.
  if (whole == 0 || std::fabs(error - whole) > kWholeWithin) return 0;
  return static_cast<int>(whole);
}

std::optional<int> SecondConvention::Take(double error) {
  const int whole = WholeSeconds(error);
  if (whole == 0) {
    count_ = 0;
    return std::nullopt;
  }
  if (count_ == 0 || whole != candidate_) {
    candidate_ = whole;
    count_ = 0;
  }
  if (++count_ < kAgreeing) return std::nullopt;
  // Counting starts over, so a steady offset is reported again every kAgreeing seconds.
  count_ = 0;
  return candidate_;
}
