#include "app/tick.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "app/connection.h"
#include "app/receiver_commands.h"
#include "app/receiver_speed.h"
#include "common/text_format.h"
#include "timekeeping/receiver_tick.h"
#include "timekeeping/sentence_dispatcher.h"

namespace {

constexpr int kTickMs = 100;

// Not connected: the PC's time, or a pending "同期" to the nearest minute.
void TickOffline(App& app) {
  if (app.reconnect.Tick()) ConnectNetworkAgain(app);
  if (app.Connected()) return;
  if (app.tick.ClockSetPending) {
    app.discipline.SetToWholeMinute(app.tick.SyncPressTime, app.tick.SyncPressCount);
    app.tick.ClockSetPending = false;
    return;
  }
  const LocalTimeRecord t = app.platform.clock.GetLocalTime();
  app.view.EditJst = Hms(t.Hour, t.Minute, t.Second);
  app.view.EditUtc.clear();
  app.view.EditPcErr = "--";
}

// Connected to a receiver: the second's timing, the receiver's start-up at
// the first usable data, then the lines and edges received since the last
// tick.
void TickReceiver(App& app, ReceiverSession& s) {
  app.client.TickReceiver();
  const TimeKeepingLinks links = TimeKeepingLinksOf(app, s);
  if (TickReceiverTiming(s.time, links)) {
    app.ShowStatus("通信の準備中");
    InitialiseReceiver(app);
  }
  TickSpeedHunt(app.SpeedHuntWiring(), s);
  if (s.link.TextPending()) {
    const std::string text = s.link.sentenceBuffer.Text();
    const std::vector<TextBurst> bursts = s.link.TakeTextBursts();
    const std::vector<size_t> edges = std::move(s.link.edgeOffsets);
    s.link.ClearText();
    ProcessReceivedText(s.time, links, text, bursts, edges);
  }
}

// Connected to a time server: the client's waits and schedule; a silent
// own-protocol server ends the connection, which is opened again later.
void TickNetwork(App& app, NetworkSession& n) {
  if (n.Tick() != NetworkSession::TickResult::kTimedOut) {
    if (n.OwnProtocol() && n.Opened()) app.reconnect.NoteOpened();
    return;
  }
  const LocalTimeRecord t = app.platform.clock.GetLocalTime();
  const std::string line = Stamped(t.Hour, t.Minute, t.Second, "タイムアウト発生、回線を切断します!!");
  app.DropNetworkConnection(line);
  app.LogLine(line);
  const int wait = app.reconnect.Later(app.settings.NtpIntv);
  app.LogWithPcTime(StrPrintf("%d 秒後に再接続します", wait / 10));
}

// A new log file each local day, started at the first tick after midnight.
void RollLogFile(App& app) {
  if (app.settings.IsLogOut != 1 || !app.log.File().IsOpen()) return;
  const LocalTimeRecord now = app.platform.clock.GetLocalTime();
  if (app.log.RollOver(now, app.settings.LogKeepDays)) {
    app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "Quorログ開始"));
  }
}

}  // namespace

void TickProc(App& app) {
  app.LookForTimeJump();
  app.leapSeconds.Refresh(app.platform.clock.ReadNtpSeconds());
  RollLogFile(app);
  app.reports.Tick();
  if (NetworkSession* n = app.Network()) {
    TickNetwork(app, *n);
  } else if (ReceiverSession* s = app.Receiver()) {
    TickReceiver(app, *s);
  } else {
    TickOffline(app);
  }
}

void StartTick(App& app) {
  if (app.tick.Timer != 0) return;
  app.tick.Timer = app.platform.timers.StartRepeating(kTickMs, [&app] {
    ++app.tick.Count;
    TickProc(app);
  });
}

void StopTick(App& app) {
  if (app.tick.Timer == 0) return;
  app.platform.timers.Cancel(app.tick.Timer);
  app.tick.Timer = 0;
}
