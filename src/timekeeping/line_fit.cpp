/*
 * Fits a straight line of y over t by least squares and refits without outliers. Fit sums the kept
 * samples from `from` for the means, then the centred sums for the slope, then the residuals for
 * sigma. FitLine fits all samples, sets a cut from their median absolute residual, and fits again
 * within it.
 */
#include "timekeeping/line_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Least squares over the samples that `keep` lets in.
template <typename Keep>
LineFit Fit(const std::deque<TimedSample>& s, size_t from, Keep keep) {
  LineFit f;
  double tSum = 0, ySum = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (!keep(i)) continue;
    f.n += 1;
    tSum += s[i].t;
    ySum += s[i].y;
  }
  if (f.n == 0) return f;
  f.tMean = tSum / f.n;
  f.yMean = ySum / f.n;
  double sxy = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (!keep(i)) continue;
    const double dt = s[i].t - f.tMean;
    f.sxx += dt * dt;
    sxy += dt * (s[i].y - f.yMean);
  }
  f.slope = f.sxx > 0 ? sxy / f.sxx : 0;
  // Sigma divides by n - 2, the degrees of freedom left after fitting two parameters, so it stays
  // 0 below three samples.
  if (f.n > 2) {
    double squares = 0;
    for (size_t i = from; i < s.size(); ++i) {
      if (!keep(i)) continue;
      const double r = s[i].y - f.At(s[i].t);
      squares += r * r;
    }
    f.sigma = std::sqrt(squares / static_cast<double>(f.n - 2));
  }
  return f;
}

}  // namespace

double LineFit::SpreadAt(double t, double noise) const {
  if (n == 0) return noise;
  const double dt = t - tMean;
  // Variance of the fitted mean plus the slope's contribution, which grows with the distance of t
  // from tMean.
  return noise * std::sqrt(1.0 / static_cast<double>(n) + (sxx > 0 ? dt * dt / sxx : 0));
}

LineFit FitLine(const std::deque<TimedSample>& s, size_t from, double noiseFloor) {
  const LineFit first = Fit(s, from, [](size_t) { return true; });
  // With fewer than three samples there is no spread to judge outliers by.
  if (first.n < 3) return first;
  std::vector<double> residuals;
  residuals.reserve(s.size() - from);
  for (size_t i = from; i < s.size(); ++i) residuals.push_back(std::fabs(s[i].y - first.At(s[i].t)));
  auto middle = residuals.begin() + static_cast<std::ptrdiff_t>(residuals.size() / 2);
  std::nth_element(residuals.begin(), middle, residuals.end());
  // 1.4826 times the median absolute residual estimates one standard deviation for normal noise;
  // noiseFloor keeps the cut from collapsing when most residuals are near zero.
  const double robust = std::max(1.4826 * *middle, noiseFloor);
  const double cut = LineFit::kOutlierDeviations * robust;
  return Fit(s, from, [&](size_t i) { return std::fabs(s[i].y - first.At(s[i].t)) <= cut; });
}
