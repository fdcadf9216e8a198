#pragma once
#include <cstdint>

#include "link/interval_stats.h"
#include "link/recent_intervals.h"

// Where the edge timing, the parsers and the per-second time keeping of one
// receiver connection meet. Created with the connection; touched only on the
// main thread.
struct PpsTimingRecord {
  // Whether the last second was received normally (a time-synchronised
  // fix, sentences in step, not stopped), whether a 1PPS is wired (a DSR
  // change came and the pulse has not been lost since), whether the
  // receiver's time of the coming edge can be trusted, and whether the next
  // leading edge is taken as a second's (a time sentence armed it). Several
  // parts of the connection decide them, each through a verb that says why.
  bool ReceptionOk() const { return receptionOk_; }
  bool PpsSeen() const { return ppsSeen_; }
  bool TimeValid() const { return timeValid_; }
  bool PpsArmed() const { return ppsArmed_; }
  void MarkReceptionOk() { receptionOk_ = true; }
  void MarkReceptionLost() { receptionOk_ = false; }
  void MarkPulseSeen() { ppsSeen_ = true; }
  void MarkPulseLost() { ppsSeen_ = false; }
  void MarkTimeValid() { timeValid_ = true; }
  void InvalidateTime() { timeValid_ = false; }
  void ArmPulse() { ppsArmed_ = true; }
  void DisarmPulse() { ppsArmed_ = false; }

  bool DelayOutOfRange = false;
  bool ReceiverDateKnown = false;
  bool TimeReady = false;
  // This second's time sentence carried a readable time.
  bool TimeRead = false;
  // The receiver's date cannot be true: its time is no time source.
  bool DateRefused = false;
  // The coming second is a leap second, or its label is off by one near one.
  bool LeapSecond = false;
  // The receiver labelled the coming second 23:59:60 itself: an inserted
  // leap second it announces.
  bool LeapSecondLabelled = false;
  // The time zone as it was on connect.
  int32_t TimeZone = 9;
  // The receiver's time of the coming edge.
  int32_t LocalHour = 0;
  int32_t UtcHour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t UtcYear = 0;
  int32_t UtcMonth = 0;
  int32_t UtcDay = 0;
  // How long before the coming second the fix that the time sentence
  // labelled was taken (seconds): 1 for a label on the whole second, less
  // for a fractional one; its burst came after the fix.
  double FixToSecond = 1;
  // The seconds of the UTC day (corrected) that the held date goes with.
  int32_t DateTimeOfDay = 0;
  int32_t FixQuality = 0;
  // Edge counter values and interval statistics, in counter units.
  uint32_t EdgeCount = 0;
  uint32_t EdgeInterval = 0;
  uint32_t PrevEdgeCount = 0;
  uint32_t IntervalMax = 0;
  uint32_t IntervalMin = 0;
  uint32_t IntervalStatsLimit = 0;
  IntervalStats Intervals;
  // The intervals of the statistics, for a window a few wild ones cannot
  // widen (with the frequency loop).
  RecentIntervals Recent;
  // The last armed edge's count is from before a time jump: the next armed
  // edge starts the intervals anew (no interval, no time taken).
  bool IntervalBroken = false;

 private:
  bool receptionOk_ = false;
  bool ppsSeen_ = false;
  bool timeValid_ = false;
  bool ppsArmed_ = false;
};
