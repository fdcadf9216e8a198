#pragma once

#include "timebase/served_time_reference.h"
#include "timekeeping/armed_edge.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// Runs after each armed edge: notes how long after its time sentence it
// came (NoteSecondEdge); follows the interval window (see
// FollowIntervalWindow); shows the edge's local time and UTC, and every
// 5 seconds the PC error; hands the edge's measurement to the clock
// discipline (a step is set to the edge's receiver time plus the sync
// adjustment, advanced by the counter time since the edge was captured), and
// learns from a taken edge how late the time sentence's burst comes. The
// edge of a leap second ends what the edge before it serves.
// The served time runs from a taken edge that agrees (`servedReference`).
void PpsEdgeUpdate(ReceiverTimeState& st, const TimeKeepingLinks& links, ServedTimeReference& servedReference,
                   const ArmedEdge& edge);
