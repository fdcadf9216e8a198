#pragma once

#include "common/receiver_kinds.h"
#include "link/pps_timing_record.h"
#include "common/local_time.h"
#include "platform/pc_clock.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// Derives FixQuality (0..3) from what the parsers collected; `nmea`: the
// receiver talks text (else binary frames).
void UpdateFixQuality(PpsTimingRecord& pps, const ReceiverState& rx, bool nmea,
                      const ReceiverKindTraits& kind);

// The once-a-second step of a receiver connection.
void ProcessSecond(ReceiverTimeState& st, const TimeKeepingLinks& links);

// The second comes `ticks` after its time sentence from now on (measured
// against the 1PPS, or the binary frames' start): kept and told.
void LearnDelay(ReceiverTimeState& st, ReceiverReports& reports, int ticks);

// The receiver's time of the coming second (NTP seconds, UTC), as the link
// takes it for an edge (ReceiverSecondNtp), with the PC's time now.
double ReceiverSecondTime(const PpsTimingRecord& pps, PcClock& clock);

// The statistics and the window of the 1PPS intervals start again.
void RestartIntervalStatistics(PpsTimingRecord& r);

// The receiver's local time of the coming second, for log lines.
LocalTimeRecord ReceiverStamp(const PpsTimingRecord& r);
