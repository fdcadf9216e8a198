#pragma once

#include "timekeeping/clock_measurement.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// A receiver's measurement held against a PC clock that is known to be
// right: one the system's own time service keeps synchronised, or one this
// run set from the 1PPS or a server. Against it:
// - a disagreement by whole seconds is never stepped: it is the receiver's
//   label convention, not the clock. When it holds for several seconds the
//   correction that fits is learned (and used while the second correction is
//   not the user's own), or, when it is the user's, told once;
// - while the system keeps the clock synchronised, the sentences never step
//   it: their delay after the fix is learned from it instead.
// A receiver that is not of the kind set (a newer one read as a Jupiter) is
// never stepped on unless the fitting second correction was learned.
// `sentences`: the measurement is the sentences' (no 1PPS).
void CheckAgainstTrustedClock(LabelReading& labels, const TimeKeepingLinks& links, ClockMeasurement& m,
                              bool sentences);
