#pragma once
#include <cstdint>

#include "timebase/counter_scale.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// The armed 1PPS edge as the event that ends a second. At the edge, how long
// after its time sentence it came is taken from the times themselves: the
// edge's captured count against the first arrival of the sentence's cycle.
// The second is processed where the edge falls among the received lines,
// after those that came before it and before those that came after.

// The edge ends the second its time sentence began: it comes after the
// sentence began to arrive, and within a second of it, with a tenth more for
// the line's and the reader's own delays.
constexpr double kEdgeLatestAfterSentence = 1.1;

// An armed edge was captured at `edgeCount`.
void NoteSecondEdge(SecondTiming& timing, const CounterScale& counterScale, uint32_t edgeCount);

// The dispatcher reached the edge's place among the lines: its delay after
// the time sentence is judged (DelayOutOfRange), the second is processed,
// and the delay is learned for seconds without 1PPS. Not while the pulse is
// refused for drifting from the sentences (SecondTiming::EdgesEndSeconds,
// which changes here).
void HandleSecondEdge(ReceiverTimeState& st, const TimeKeepingLinks& links);
