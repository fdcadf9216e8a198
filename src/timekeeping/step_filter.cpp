/*
 * Keeps the last kKept offsets of the PC clock against one source, oldest first, and answers with
 * their median, either outright or only when enough of them agree. Take restarts the window on a
 * new source or a backward PC time. Fresh gives both queries the sorted offsets no older than
 * kMaxAge.
 */
#include "timekeeping/step_filter.h"

#include <algorithm>
#include <cmath>

void StepFilter::Take(ClockSource source, double pcTime, double offset) {
  if (!std::isfinite(pcTime) || !std::isfinite(offset)) return;
  if (source != source_) {
    source_ = source;
    count_ = 0;
  }
  // A measurement that seems to come before the last one (the clock went
  // back) leaves nothing behind it comparable.
  if (count_ > 0 && pcTime < times_[count_ - 1]) count_ = 0;
  // When full, the oldest is shifted out, so with kKept 5 the sixth measurement drops the first.
  if (count_ == kKept) {
    std::copy(times_ + 1, times_ + kKept, times_);
    std::copy(offsets_ + 1, offsets_ + kKept, offsets_);
    --count_;
  }
  times_[count_] = pcTime;
  offsets_[count_] = offset;
  ++count_;
}

size_t StepFilter::Fresh(double pcTime, double* offsets) const {
  size_t n = 0;
  for (size_t i = 0; i < count_; ++i) {
    if (pcTime - times_[i] <= kMaxAge) offsets[n++] = offsets_[i];
  }
  std::sort(offsets, offsets + n);
  return n;
}

std::optional<double> StepFilter::Median(double pcTime) const {
  double offsets[kKept];
  const size_t n = Fresh(pcTime, offsets);
  if (n == 0) return std::nullopt;
  // An even count averages the middle two: fresh offsets 1, 2, 4, 9 give (2+4)/2 = 3.
  return n % 2 == 1 ? offsets[n / 2] : (offsets[n / 2 - 1] + offsets[n / 2]) / 2;
}

std::optional<double> StepFilter::Agreed(double pcTime, double tolerance) const {
  const std::optional<double> median = Median(pcTime);
  if (!median) return std::nullopt;
  double offsets[kKept];
  const size_t n = Fresh(pcTime, offsets);
  // Agreement is counted against the median itself, so with tolerance 0.01 and offsets 0.50,
  // 0.501, 0.502, 0.9, 1.2, three agree and 0.501 is returned.
  const auto near = std::count_if(offsets, offsets + n,
                                  [&](double x) { return std::fabs(x - *median) <= tolerance; });
  if (static_cast<size_t>(near) < kAgreeing) return std::nullopt;
  return median;
}
