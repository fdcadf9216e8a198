#include "link/line_pace.h"

#include <algorithm>

namespace {

// Once the figures are all there, the median is worked out again after this
// many new ones: a pace does not change from read to read, and reads come
// often.
constexpr size_t kMedianEvery = 8;

}  // namespace

void LinePace::Add(size_t bytes, double secondsSincePrevious) {
  if (bytes == 0 || secondsSincePrevious <= 0) return;
  const double figure = secondsSincePrevious / static_cast<double>(bytes);
  if (figures_.size() < kKept) {
    figures_.push_back(figure);
  } else {
    figures_[next_] = figure;
    next_ = (next_ + 1) % kKept;
  }
  if (figures_.size() < kNeeded) return;
  if (figures_.size() == kKept && ++sinceMedian_ < kMedianEvery) return;
  sinceMedian_ = 0;
  std::vector<double> sorted = figures_;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  pace_ = *middle;
}

void LinePace::Forget() {
  figures_.clear();
  next_ = 0;
  sinceMedian_ = 0;
  pace_ = 0;
}
