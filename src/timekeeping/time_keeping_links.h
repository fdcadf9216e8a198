#pragma once

#include "link/receiver_config.h"
#include "platform/pc_clock.h"
#include "settings/settings.h"
#include "timebase/counter_scale.h"
#include "timekeeping/burst_delay.h"
#include "timekeeping/clock_discipline.h"
#include "timekeeping/leap_second_schedule.h"
#include "timekeeping/receiver_reports.h"

// What the per-second work of a receiver connection works with besides its
// own state (ReceiverTimeState): the paths from a received text, a tick or
// an edge reach all of it. Functions that need only a part take that part.
struct TimeKeepingLinks {
  const Settings& settings;
  ReceiverConfig& cfg;           // the receiver's mode and sentences, as learned
  PcClock& clock;                // read for the PC's time; set only through the discipline
  CounterScale& counterScale;
  ClockDiscipline& discipline;
  BurstDelay& burstDelay;
  const LeapSecondSchedule& leaps;  // the leap seconds the system's list announces
  bool& clockSetPending;         // "同期" asks for a clock setting at the next second
  ReceiverReports& reports;
};
