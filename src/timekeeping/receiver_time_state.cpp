/*
 * Sets up a connection's time-keeping state from the settings on connect, and clears what a time
 * jump makes stale.
 */
#include "timekeeping/receiver_time_state.h"

#include "settings/settings.h"
#include "timekeeping/sentence_report.h"

ReceiverTimeState::ReceiverTimeState(const Settings& settings) {
  pps.TimeZone = settings.TimeZone;
  timing.DelayTicks = settings.dSSS;
  // A BaseMesg of 1 makes RMC the kind that starts a second; any other value makes it GGA.
  timing.StarterKind = static_cast<int>(settings.BaseMesg == 1 ? SentenceReport::Kind::kRmc
                                                               : SentenceReport::Kind::kGga);
}

void ReceiverTimeState::ForgetBeforeJump() {
  pps.DisarmPulse();
  pps.InvalidateTime();
  pps.TimeReady = false;
  pps.ReceiverDateKnown = false;
  pps.IntervalBroken = true;
  timing.SecondPending = false;
  timing.SecondStarted = false;
  timing.PendingSecondTicks = 0;
  takenEdge.Forget();
  pulses.EdgesOutsideWindow = 0;
  pulses.OutsideRun.Clear();
}
