#pragma once
#include <deque>
#include <optional>
#include <vector>

#include "timekeeping/clock_measurement.h"

// What the recent measurements of one time source say of the PC clock
// against it: a straight line fitted through their errors since the clock
// was last stepped (a step starts a new line), in the manner of a time
// server's source statistics.
struct MeasurementStats {
  ClockSource source = ClockSource::kNone;
  size_t points = 0;  // measurements in the fit
  size_t runs = 0;    // runs of residuals of one sign (few: the line does not fit)
  double span = 0;    // seconds from the oldest to the newest
  // The error's slope: how fast the PC clock still gains on the source
  // (ppm, the frequency correction in force included), and its standard
  // error; nullopt with fewer than three points.
  std::optional<double> frequencyPpm;
  std::optional<double> skewPpm;
  double offset = 0;     // the line at the newest measurement (PC minus source, s)
  double stdDev = 0;     // the residuals' standard deviation (s)
  double rmsOffset = 0;  // root mean square of the errors (s)
  double newestTime = 0; // the PC clock at the newest measurement (NTP seconds)
  double newestError = 0;
};

// The statistics of each source with measurements since the last step, in
// the order the sources were last measured (the newest first).
std::vector<MeasurementStats> SourceStatistics(const std::deque<ClockMeasurementPoint>& points);
