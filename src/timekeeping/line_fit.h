#pragma once
#include <cstddef>
#include <deque>

// A sample of a quantity y at time t (seconds).
struct TimedSample {
  double t = 0;
  double y = 0;
};

// A straight line fitted to samples by least squares, after leaving out
// those more than kOutlierDeviations robust deviations (1.4826 MAD, never
// below the noise floor given) from a first fit: a single wild sample (a
// late burst) neither tilts it nor makes its noise look larger.
struct LineFit {
  static constexpr double kOutlierDeviations = 5;

  size_t n = 0;        // samples in the fit
  double tMean = 0;
  double yMean = 0;
  double sxx = 0;      // sum of (t - tMean)^2
  double slope = 0;    // y per second
  double sigma = 0;    // one sample's scatter about the line (one standard deviation)

  double At(double t) const { return yMean + slope * (t - tMean); }
  // The standard error of At(t), were each sample's scatter `noise`.
  double SpreadAt(double t, double noise) const;
};

// The fit of samples[from, end); `noiseFloor`: no sample is taken to scatter
// less than this.
LineFit FitLine(const std::deque<TimedSample>& samples, size_t from, double noiseFloor);
