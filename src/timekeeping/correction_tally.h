#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "platform/pc_clock.h"

// What the clock discipline did to the PC clock since a start (a setting,
// or the first measurement of a source): the slews as the kernel makes them
// (at most kSlewRate, a new one replacing what is left of the one before)
// and the frequency corrections in force over the time. An offset found
// later, less these, is what the clock ran off by itself, so its own rate
// error can be told however the loop steered in between: from the setting
// to one offset, or as the slope of a line through all of them (each
// second's noise averages out, so a rate shows within minutes even from
// noisy sentences). Plain arithmetic on PC times (seconds).
class CorrectionTally {
 public:
  static constexpr double kSlewRate = PcClock::kMaxSlewRate;
  // Offsets needed before a line is fitted through them.
  static constexpr size_t kFitAfter = 20;

  // The clock was set at `time` (or, fromSetting false, a source was first
  // measured then), with `ppm` in force.
  void Start(double time, double ppm, bool fromSetting) {
    started_ = true;
    fromSetting_ = fromSetting;
    start_ = at_ = slewAt_ = time;
    ppm_ = ppm;
    slewed_ = pending_ = frequencyGain_ = 0;
    fit_ = Sums{};
  }
  void Stop() { started_ = false; }
  bool Started() const { return started_; }
  bool FromSetting() const { return fromSetting_; }
  double Since(double time) const { return time - start_; }

  // From `time` on, `ppm` is in force.
  void Frequency(double time, double ppm) {
    if (started_ && time > at_) frequencyGain_ += (time - at_) * ppm_ * 1e-6;
    at_ = time;
    ppm_ = ppm;
  }
  // A slew of `seconds` was asked for at `time` (the clock gains it at the
  // kernel's rate; what is left of the one before is dropped).
  void Slewed(double time, double seconds) {
    slewed_ = SlewedBy(time);
    slewAt_ = time;
    pending_ = seconds;
  }

  // The offset (PC minus source) found at `time` without what was done to
  // the clock since the start.
  double OwnOffset(double time, double offset) const {
    const double gain = frequencyGain_ + (time > at_ ? (time - at_) * ppm_ * 1e-6 : 0);
    return offset - SlewedBy(time) - gain;
  }
  // The clock's own rate error (s/s, positive: fast) from the setting to
  // `offset` found at `time` (FromSetting only: the setting's offset was 0).
  double OwnRate(double time, double offset) const { return OwnOffset(time, offset) / (time - start_); }

  // One offset for the line.
  void Sample(double time, double offset) {
    if (!started_) return;
    const double x = time - start_, y = OwnOffset(time, offset);
    fit_.n += 1;
    fit_.x += x;
    fit_.y += y;
    fit_.xx += x * x;
    fit_.xy += x * y;
    fit_.yy += y * y;
  }
  // The slope of the line through the offsets (s/s) and its standard error,
  // from their scatter about it; none before kFitAfter offsets.
  struct Fit {
    double rate = 0;
    double error = 0;
  };
  std::optional<Fit> RateFit() const {
    if (!started_ || fit_.n < kFitAfter) return std::nullopt;
    const double n = static_cast<double>(fit_.n);
    const double sxx = fit_.xx - fit_.x * fit_.x / n;
    const double sxy = fit_.xy - fit_.x * fit_.y / n;
    const double syy = fit_.yy - fit_.y * fit_.y / n;
    if (!(sxx > 0)) return std::nullopt;
    const double slope = sxy / sxx;
    const double residual = std::max(0.0, syy - slope * sxy) / (n - 2);
    return Fit{slope, std::sqrt(residual / sxx)};
  }

 private:
  // The slews made by `time`.
  double SlewedBy(double time) const {
    const double made = std::min(std::fabs(pending_), std::max(0.0, time - slewAt_) * kSlewRate);
    return slewed_ + std::copysign(made, pending_);
  }
  struct Sums {
    size_t n = 0;
    double x = 0, y = 0, xx = 0, xy = 0, yy = 0;
  };
  bool started_ = false, fromSetting_ = false;
  double start_ = 0, at_ = 0, ppm_ = 0;
  double slewed_ = 0, pending_ = 0, slewAt_ = 0, frequencyGain_ = 0;
  Sums fit_;
};
