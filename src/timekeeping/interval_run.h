#pragma once
#include <cstddef>
#include <cstdint>

// The intervals (counter units) of 1PPS edges in a row that fell outside
// the interval window: whether the latest agree with each other on a steady
// second, as they do after the counter changed its rate, and unlike those
// of a false or extra pulse or of a single late edge.
class IntervalRun {
 public:
  static constexpr size_t kAgreeing = 5;
  // A second by the counter's calibrated frequency may have moved this much.
  static constexpr double kNominalSpread = 0.02;

  // Adds one; true when the last kAgreeing lie within `tolerance` of their
  // median and within kNominalSpread of `nominal` (counts per second). One
  // that is not near a second starts the run again.
  bool Add(uint32_t interval, uint32_t nominal, uint32_t tolerance);
  // The median of the last kAgreeing (0 before there are as many).
  uint32_t Median() const;
  void Clear() { count_ = 0; }

 private:
  uint32_t values_[kAgreeing] = {};
  size_t count_ = 0;  // added since the run began; the last kAgreeing are kept
};
