/*
 * Builds the keeper from its dependencies and gives the per-second timing the PC's time, estimates
 * of 1PPS edge spread, and the resets needed after a time jump or on a new line's arrival.
 * EdgeJitter and EdgeBound turn counter-tick statistics into seconds by dividing by the counter
 * frequency, and use fixed values until ten samples exist or while the frequency is unknown.
 */
#include "timekeeping/time_keeper.h"

#include <algorithm>
#include <cmath>

#include "common/time_arithmetic.h"
#include "timekeeping/sentence_report.h"

TimeKeeper::TimeKeeper(const TimeKeeperDeps& d)
    : settings(d.settings),
      delaySetting(d.delaySetting),
      clockSetPending(d.clockSetPending),
      view(d.view),
      status(d.status),
      cfg(d.cfg),
      testDialog(d.testDialog),
      log(d.log),
      beeper(d.beeper),
      clock(d.clock),
      discipline(d.discipline),
      counterScale(d.counterScale),
      edgeReference(d.edgeReference),
      burstDelay(d.burstDelay),
      leaps(d.leaps) {
  pps.TimeZone = settings.TimeZone;
  timing.DelayTicks = delaySetting;
  // BaseMesg 1 makes RMC the sentence that starts the second; any other value makes it GGA.
  timing.StarterKind = static_cast<int>(settings.BaseMesg == 1 ? SentenceReport::Kind::kRmc
                                                               : SentenceReport::Kind::kGga);
}

double TimeKeeper::PcNow() const { return LocalTimeToNtpSeconds(clock.GetLocalTime(), pps.TimeZone); }

double TimeKeeper::EdgeJitter() const {
  const uint32_t frequency = counterScale.CounterFrequency();
  if (frequency == 0 || pps.IntervalCount < 10) return 0.001;
  // The interval variance comes from the running M2. Dividing by √2 gives one edge's share, since
  // an interval is the difference of two edges' errors.
  const double spread = std::sqrt(pps.IntervalM2 / (pps.IntervalCount - 1)) / std::sqrt(2.0);
  return std::max(spread / frequency, 1e-6);
}

double TimeKeeper::EdgeBound() const {
  // What no edge shows: the user's stated uncertainty, or a USB adapter's latency.
  const double unseen = settings.PpsSpreadUs * 1e-6 + (UnseenPulseLatency ? UnseenPulseLatency->seconds : 0);
  const uint32_t frequency = counterScale.CounterFrequency();
  if (frequency == 0 || pps.Recent.Count() < 10) return 0.01 + unseen;
  // 1.4826 scales the median absolute deviation to a standard deviation for normal noise. The
  // bound is five of those, never below kWakeUpResolution, plus what no edge shows.
  const double robust = 1.4826 * pps.Recent.MedianAbsoluteDeviation() / frequency;
  return std::max(5 * robust, kWakeUpResolution) + unseen;
}

bool TimeKeeper::EdgeReferenceFresh() const {
  return pps.PpsSeen && timing.TicksSinceEdgeTaken <= kEdgeReferenceFreshTicks;
}

// Everything that assumed the time before the jump is dropped: time and date must be read again,
// and the interval chain restarts.
void TimeKeeper::ForgetBeforeJump() {
  pps.PpsArmed = false;
  pps.TimeValid = false;
  pps.TimeReady = false;
  pps.ReceiverDateKnown = false;
  pps.IntervalBroken = true;
  timing.SecondPending = false;
  timing.SecondStarted = false;
  timing.PendingSecondTicks = 0;
  timing.TicksSinceEdgeTaken = kEdgeReferenceStale;
  EdgeTaken = false;
  EdgesOutsideWindow = 0;
  OutsideRun.Clear();
}

void TimeKeeper::NoteArrivalNow() {
  LineArrival.counter = counterScale.Now();
  LineArrival.pcNtp = clock.ReadNtpSeconds();
  LineArrival.pcLocal = clock.GetLocalTime();
  LineBurst = LineArrival;
}
