#include "timekeeping/receiver_tick.h"

#include "common/text_format.h"
#include "timekeeping/second_processing.h"

namespace {

// No second processed for this long while receiving: reception has stopped.
constexpr int kStallTicks = 30;
// No DSR change for this long: the 1PPS has stopped, and the seconds are
// taken from the sentences until it returns.
constexpr int kPpsLostTicks = 20;

bool AwaitFirstData(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  SecondTiming& k = st.timing;
  UpdateFixQuality(st.pps, st.rx, links.cfg.NmeaMode, TraitsOf(links.settings.Receiver));
  bool usable = false;
  if (st.pps.FixQuality >= 2) {
    k.DataWait.Stop();
    k.FixStartPending = true;
    st.pps.DelayOutOfRange = false;
    k.StartCheckCount = 0;
    usable = true;
  } else if (k.DataWait.Count()) {
    const LocalTimeRecord t = links.clock.GetLocalTime();
    links.reports.ShowStatus(Stamped(t.Hour, t.Minute, t.Second, "受信できません!!"));
    k.DataWait.Start();
  }
  k.SecondPending = false;
  return usable;
}

// Reception that was running and stopped is told once, in the status bar and
// the log; the reception state leaves normal, so "同期" waits for it, and
// its return is logged as "正常受信に復帰".
void WatchReception(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  SecondTiming& k = st.timing;
  ReceiverReports& reports = links.reports;
  if (k.DataWait.Running() || k.FixStartPending) {
    k.TicksSinceSecond = 0;
    return;
  }
  if (st.pps.PpsSeen() && ++k.TicksSinceEdge > kPpsLostTicks) {
    st.pps.MarkPulseLost();
    k.PpsLost = true;
    reports.LogWithPcTime("1PPS信号が途絶えました");
  }
  if (++k.TicksSinceSecond < kStallTicks || k.StallReported) return;
  k.StallReported = true;
  const LocalTimeRecord t = links.clock.GetLocalTime();
  reports.ShowStatus(Stamped(t.Hour, t.Minute, t.Second, "受信が途絶えました!!"));
  reports.ReceptionStateHidden();
  reports.LogWithPcTime("受信が途絶えました");
  st.pps.MarkReceptionLost();
}

}  // namespace

bool TickReceiverTiming(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  SecondTiming& k = st.timing;
  st.takenEdge.Age();
  const bool usable = k.DataWait.Running() && AwaitFirstData(st, links);
  WatchReception(st, links);
  if (k.SecondPending) {
    k.PendingSecondTicks += 1;
    if (st.SentencesEndSeconds() && k.PendingSecondTicks >= k.DelayTicks) ProcessSecond(st, links);
  }
  return usable;
}

void NoteDsrChange(SecondTiming& k, LogSink& log) {
  k.TicksSinceEdge = 0;
  if (k.PpsLost) {
    k.PpsLost = false;
    log.LogWithPcTime("1PPS信号が復帰しました");
  }
}
