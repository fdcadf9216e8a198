#pragma once
#include <cmath>
#include <cstdint>

// The running count, mean and sum of squared deviations (Welford) of the
// 1PPS intervals, in counter units.
class IntervalStats {
 public:
  // Statistics that already hold count values of this mean and M2.
  static IntervalStats FromMoments(uint32_t count, double mean, double m2) {
    IntervalStats s;
    s.count_ = count;
    s.mean_ = mean;
    s.m2_ = m2;
    return s;
  }

  void Add(uint32_t value) {
    count_ += 1;
    const double d = static_cast<double>(value) - mean_;
    mean_ += d / count_;
    m2_ += d * d * (count_ - 1) / count_;
  }
  void Clear() { *this = IntervalStats(); }

  uint32_t Count() const { return count_; }
  double Mean() const { return mean_; }
  double M2() const { return m2_; }
  // The sample standard deviation, sqrt(M2 / (n - 1)); 0 below two values.
  double Deviation() const { return count_ < 2 ? 0 : std::sqrt(m2_ / (count_ - 1)); }

 private:
  uint32_t count_ = 0;
  double mean_ = 0;
  double m2_ = 0;
};
