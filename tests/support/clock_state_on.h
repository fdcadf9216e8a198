#pragma once
#include "timekeeping/clock_state.h"

// A PC clock found on a source at `referenceTime`, `offset` off it.
inline ClockState OnSource(ClockSource source, double uncertainty, double offset, double referenceTime) {
  ClockState s;
  s.onReference = true;
  s.source = source;
  s.uncertainty = uncertainty;
  s.offset = offset;
  s.referenceTime = referenceTime;
  return s;
}
