/*
 * Add writes intervals into a ring of kAgreeing slots and clears the run on one far from nominal;
 * once the ring is full, each kept value is checked against the median that Median takes from a
 * copy.
 */
#include "timekeeping/interval_run.h"

#include <algorithm>
#include <cmath>

bool IntervalRun::Add(uint32_t interval, uint32_t nominal, uint32_t tolerance) {
  // With nominal 1000, an interval outside 980..1020 restarts the run.
  if (std::fabs(static_cast<double>(interval) - nominal) > kNominalSpread * nominal) {
    Clear();
    return false;
  }
  values_[count_ % kAgreeing] = interval;
  ++count_;
  if (count_ < kAgreeing) return false;
  const uint32_t median = Median();
  return std::all_of(values_, values_ + kAgreeing, [&](uint32_t v) {
    return (v > median ? v - median : median - v) <= tolerance;
  });
}

uint32_t IntervalRun::Median() const {
  if (count_ < kAgreeing) return 0;
  uint32_t sorted[kAgreeing];
  std::copy(values_, values_ + kAgreeing, sorted);
  std::nth_element(sorted, sorted + kAgreeing / 2, sorted + kAgreeing);
  return sorted[kAgreeing / 2];
}
