#pragma once

#include "common/log_sink.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// The tick's work for a receiver connection before the received text is
// dispatched: waiting for the first usable data, the pending second without
// 1PPS, and noticing reception that stops.
// Returns true when the first usable data has just come (the receiver's
// start-up then runs).
bool TickReceiverTiming(ReceiverTimeState& st, const TimeKeepingLinks& links);

// A DSR change came, armed or not: the 1PPS is there.
void NoteDsrChange(SecondTiming& timing, LogSink& log);
