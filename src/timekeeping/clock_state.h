#pragma once
#include <cmath>
#include <cstdint>

#include "timekeeping/clock_measurement.h"

// Errors at or below this (ms) are left alone by a step.
constexpr int64_t kStepAboveMs = 30;

// The smallest error (ms) a step corrects for a measurement of this
// uncertainty (s): the step threshold, or three times the uncertainty when
// the measurement cannot tell a smaller error apart. What the clock is
// known to keep when a check finds it on its source.
inline int64_t StepAllowanceMs(double uncertainty) {
  const auto tell = static_cast<int64_t>(std::ceil(3.0 * uncertainty * 1000.0 - 1e-6));
  return tell > kStepAboveMs ? tell : kStepAboveMs;
}

// What a time server claimed of its own time in the reply the PC clock was
// last set from: passed on to this program's own clients.
struct UpstreamClaim {
  int leap = 0;               // its leap indicator
  int stratum = 0;
  uint8_t address[4] = {};    // the reference id we serve for it: its IPv4 address, or MD5 of its IPv6 one
  double rootDelay = 0;       // seconds
  double rootDispersion = 0;  // seconds
  double roundTrip = 0;       // the measured delay to it, seconds
};

// What is known of the PC clock: whether it keeps a time source's time, the
// source, how well (the uncertainty of the source's measurements), and when
// it was last found on it. One steady state: a check finds the clock on its
// source when the error is within what a step would leave alone, and off only
// when it is beyond twice that, so noise at the threshold does not flap it;
// a successful setting puts it on; a refused one changes nothing that the
// checks found.
// The last usable measurement of the receiver's time: how far its time
// may be off, from which what is served straight from the source (the
// 1PPS edges) claims its precision and dispersion.
struct SourceEstimate {
  ClockSource source = ClockSource::kNone;
  double time = 0;         // the source's time of it, NTP seconds
  double uncertainty = 0;  // one standard deviation, seconds
  double bound = 0;        // at most, seconds
};

struct ClockState {
  bool onReference = false;
  ClockSource source = ClockSource::kNone;
  double uncertainty = 0;    // seconds
  double offset = 0;         // PC minus source at the last check, sync adjustment taken off (s)
  double referenceTime = 0;  // NTP seconds of the last check or setting that found it on
  UpstreamClaim upstream;    // source kServer: what the server claimed
  double frequencyPpm = 0;  // the frequency correction in force
  // How far (ppm) the clock's rate may still be off: what the error of the
  // clock grows by per second since the reference time, beyond the usual
  // dispersion (source kServer).
  double skewPpm = 0;
  // The last check found the source's time refused: an hour or more from
  // the clock (a wrong time, not a wrong clock), or off a clock known to be
  // right. Its time is not served, not even from its 1PPS edges.
  bool sourceRefused = false;
  // The source's time of the last usable measurement may be served: it is
  // not refused, less than an hour from the PC clock, and either the PC
  // clock agrees with it (within what a step leaves alone), or the recent
  // measurements agreed at its offset and were not refused, or the clock
  // was just set to it. A time far from the PC clock is not served before
  // the measurements have decided on it.
  bool sourceAccepted = false;
  SourceEstimate lastSource;
};
