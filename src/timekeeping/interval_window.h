#pragma once

#include "common/log_sink.h"
#include "link/pps_timing_record.h"
#include "timebase/counter_scale.h"
#include "timekeeping/armed_edge.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/taken_edge.h"

// An armed edge and the interval window. An edge outside it is refused: the
// last taken edge no longer serves (and after many in a row the sentences
// measure, see PulseChecks::PpsRefused). Once IntervalRun::kAgreeing of them
// in a row agree with each other on a steady second, as closely as good
// edges agreed with the window (the counter changed its rate: the system
// changed its clock source), the window is re-centred on them with its
// width kept, the counter is calibrated to them, the interval statistics
// start again, and that is told once; the next edge is taken again.
void FollowIntervalWindow(PpsTimingRecord& r, PulseChecks& pulses, TakenEdge& takenEdge,
                          CounterScale& counterScale, LogSink& log, const ArmedEdge& edge);
