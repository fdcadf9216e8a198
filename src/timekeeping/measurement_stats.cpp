/*
 * Fits, per time source, a least-squares line through its errors since the last clock step.
 * SourceStatistics finds that step, orders the sources newest-measured first and gives each
 * source's points to Fit. Fit times the points from the newest one, so the intercept is the
 * present offset. It counts the residuals' sign runs, and sets frequency and skew only with at
 * least three points that are not all at one time.
 */
#include "timekeeping/measurement_stats.h"

#include <algorithm>
#include <cmath>

namespace {

MeasurementStats Fit(ClockSource source, const std::vector<const ClockMeasurementPoint*>& run) {
  MeasurementStats s;
  s.source = source;
  s.points = run.size();
  // run is never empty, so back() and front() exist: SourceStatistics passes only sources it found
  // among the points after the step.
  const ClockMeasurementPoint& newest = *run.back();
  s.newestTime = newest.pcTime;
  s.newestError = newest.error;
  s.span = newest.pcTime - run.front()->pcTime;
  // Times from the newest, so the intercept is the offset now.
  const double n = static_cast<double>(run.size());
  double meanX = 0, meanY = 0, squares = 0;
  for (const ClockMeasurementPoint* p : run) {
    meanX += p->pcTime - newest.pcTime;
    meanY += p->error;
    squares += p->error * p->error;
  }
  meanX /= n;
  meanY /= n;
  s.rmsOffset = std::sqrt(squares / n);
  double sxx = 0, sxy = 0;
  for (const ClockMeasurementPoint* p : run) {
    const double dx = p->pcTime - newest.pcTime - meanX;
    sxx += dx * dx;
    sxy += dx * (p->error - meanY);
  }
  const double slope = sxx > 0 ? sxy / sxx : 0;
  const double intercept = meanY - slope * meanX;
  s.offset = intercept;
  double residualSquares = 0;
  int lastSign = 0;
  for (const ClockMeasurementPoint* p : run) {
    const double residual = p->error - (intercept + slope * (p->pcTime - newest.pcTime));
    residualSquares += residual * residual;
    // A residual of exactly zero keeps the previous sign, so it neither starts nor breaks a run:
    // residuals +, 0, − count two runs.
    const int sign = residual > 0 ? 1 : residual < 0 ? -1 : lastSign;
    if (sign != 0 && sign != lastSign) ++s.runs;
    lastSign = sign;
  }
  if (s.runs == 0) s.runs = 1;
  if (run.size() >= 3 && sxx > 0) {
    // Two fitted parameters leave n − 2 degrees of freedom: three points leave one.
    const double variance = residualSquares / (n - 2);
    s.stdDev = std::sqrt(variance);
    s.frequencyPpm = slope * 1e6;
    s.skewPpm = std::sqrt(variance / sxx) * 1e6;
  } else if (run.size() >= 2) {
    s.stdDev = std::sqrt(residualSquares / (n - 1));
  }
  return s;
}

}  // namespace

std::vector<MeasurementStats> SourceStatistics(const std::deque<ClockMeasurementPoint>& points) {
  // A step moved the clock: what came before no longer lies on the same line.
  auto from = points.begin();
  for (auto it = points.begin(); it != points.end(); ++it) {
    // from ends just past the newest stepped point; when that is the last point, no statistics
    // come back.
    if (it->stepped) from = it + 1;
  }
  std::vector<ClockSource> order;
  for (auto it = points.rbegin(); it != std::make_reverse_iterator(from); ++it) {
    if (std::find(order.begin(), order.end(), it->source) == order.end()) order.push_back(it->source);
  }
  std::vector<MeasurementStats> stats;
  for (const ClockSource source : order) {
    std::vector<const ClockMeasurementPoint*> run;
    for (auto it = from; it != points.end(); ++it) {
      if (it->source == source) run.push_back(&*it);
    }
    stats.push_back(Fit(source, run));
  }
  return stats;
}
