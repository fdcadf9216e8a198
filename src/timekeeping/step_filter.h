#pragma once
#include <cstddef>
#include <optional>

#include "timekeeping/clock_measurement.h"

// The recent measurements of the PC clock against one source, so that a step
// rests on several seconds that agree and never on one: a burst held back
// once, or one wild edge, is outvoted by its neighbours. Plain arithmetic.
class StepFilter {
 public:
  // Measurements kept, and how many of them must agree for a step.
  static constexpr size_t kKept = 5;
  static constexpr size_t kAgreeing = 3;
  // A measurement older than this (PC seconds) no longer counts.
  static constexpr double kMaxAge = 30;

  // One measurement: `offset` PC minus source (s), at PC time `pcTime`.
  // A new source starts afresh.
  void Take(ClockSource source, double pcTime, double offset);
  // Everything before now is forgotten (a step, a new connection, a jump).
  void Clear() { count_ = 0; }

  // The median of the kept measurements when at least kAgreeing of them lie
  // within `tolerance` of it; nothing otherwise.
  std::optional<double> Agreed(double pcTime, double tolerance) const;
  // The median of whatever is kept (at least one), agreeing or not.
  std::optional<double> Median(double pcTime) const;

 private:
  size_t Fresh(double pcTime, double* offsets) const;

  ClockSource source_ = ClockSource::kNone;
  double times_[kKept] = {};
  double offsets_[kKept] = {};
  size_t count_ = 0;  // oldest first
};
