/*
 * Ties the program's parts together and routes events among them. The constructor gives each
 * subsystem the platform's services and the App itself as its sink, then adds listeners so that
 * each clock step from the discipline reaches the jump watch, the SNTP server and, for sources
 * other than 1PPS, the served reference. Each serial event first looks for a time jump and drops
 * captures taken before it, then goes to the receiver session's link; only an armed edge reaches
 * `PpsEdgeUpdate`. Every method returns early when there is no receiver session or jump to act on.
 */
#include "app/app.h"

#include "common/text_format.h"
#include "timekeeping/pps_edge_update.h"
#include "timekeeping/receiver_tick.h"

// Members are built in the order `app.h` declares them, not the order of this list. Each argument
// here refers only to members declared earlier (`discipline` gets `counterScale` and
// `stepQuestions`; `client` gets `discipline`), so reordering the fields could hand over an
// unbuilt member.
App::App(Platform& p)
    : platform(p),
      log(p.logFile),
      counterScale(p.counter),
      stepQuestions(p.messageBoxes),
      discipline({settings, p.clock, counterScale, *this, stepQuestions, *this}),
      jumpWatch(counterScale, p.counter, p.clock),
      leapSeconds(p.leapSeconds, *this),
      reports({*this, *this, *this, p.clock, settings.TimeZone, settings.LogRequests}),
      server(SntpServerDeps{{servedReference, counterScale, p.clock},
                            p.udp,
                            access,
                            [this](const NtpPacketSeen& seen) { reports.Tell(seen); }}),
      lanServer(p.udp, p.textCodec, p.clock, access),
      client(SntpClientDeps{settings,
                            {servedReference, counterScale, p.clock},
                            p.udp,
                            discipline,
                            [this](const ClientReport& report) { reports.Tell(report); },
                            {}}) {
  // Both get a pointer to the `keys` member, which is declared before them and so is destroyed
  // after them.
  server.UseKeys(&keys);
  client.UseKeys(&keys);
  // A full disk is told on the status bar (standard error when headless).
  discipline.UseDriftFile(p.driftFile);
  log.SetFileFaultNotice([this](const std::string& text) { ShowStatus(text); });
  // Without 1PPS the time served is the PC clock's, with the last setting
  // as its reference; an edge's own time is the receiver's and stays.
  discipline.AddStepListener([this](const ClockStep& step) {
    lastClockStep = step;
    // Passes the step's size and spread so the jump watch can tell this setting from one made by
    // another program.
    jumpWatch.NoteOwnStep(step.size, step.sizeSpread);
    server.NoteClockStep(counterScale.Now());
    if (step.source == ClockSource::kPps) return;
    // A server's time set while a receiver is connected leaves the
    // receiver's reference alone.
    if (step.source == ClockSource::kServer && Receiver()) return;
    // Re-anchors the served time to the step: its counter value and the time set then.
    servedReference.FromStep(step.count, step.target);
  });
  discipline.AddMeasurementListener(
      [this](const ClockMeasurementPoint& point) { errorHistory.Add(point); });
}

void App::ApplyAccessSettings() {
  access.Configure(settings.LanAccess, settings.NtpAllow, ownAddresses);
}

ControlFacts App::Facts() const {
  using C = ControlFacts::Connection;
  ControlFacts f;
  // At most one session exists, since `connection` is a variant. Offline, the default
  // `ControlFacts` are returned unchanged.
  if (const NetworkSession* n = Network()) {
    f.connection = C::kNetwork;
    f.ownProtocol = n->OwnProtocol();
    f.opened = n->Opened();
    f.replyAwaited = client.SntpReplyAwaited();
  } else if (const ReceiverSession* s = Receiver()) {
    f.connection = C::kReceiver;
    f.automaticSettingOnly = settings.AutoAdjust == 1;
    f.fixStarted = s->time.timing.FixStarted;
    f.buttonsLocked = s->buttonsLocked;
    f.commandsAvailable = s->commandsAvailable;
    f.commandRunning = s->commands.Busy();
  }
  return f;
}

// The window always gets the line; the file gets it only when `IsLogOut` is exactly 1.
void App::LogLine(const std::string& text) { log.LogLine(text, settings.IsLogOut == 1); }

void App::LogWithPcTime(const std::string& message) {
  const LocalTimeRecord t = platform.clock.GetLocalTime();
  LogLine(Stamped(t.Hour, t.Minute, t.Second, message));
}

void App::OnDsrChange(const EdgeCapture& edge) {
  // Runs before the capture is used, so `CapturedBeforeJump` below already knows of any jump just
  // found.
  LookForTimeJump();
  ReceiverSession* session = Receiver();
  if (!session || jumpWatch.CapturedBeforeJump(edge.counter)) return;
  ReceiverSession& s = *session;
  const EdgeOutcome outcome = s.link.OnDsrChange(s.time.pps, edge);
  // Runs for every edge that passes the jump check, armed or not.
  NoteDsrChange(s.time.timing, s.presenter);
  if (outcome.armed) {
    // The edge's count, moved back by a stated delay of the pulse.
    PpsEdgeUpdate(s.time, TimeKeepingLinksOf(*this, s), servedReference,
                  {s.link.PcEdgeTime, s.link.RxEdgeTime, outcome.timeTaken, s.time.pps.EdgeCount,
                   s.link.PcEdgeFine, outcome.outsideWindow, outcome.interval});
  }
}

void App::OnBytes(const uint8_t* data, size_t size, const CounterCapture* arrival) {
  LookForTimeJump();
  ReceiverSession* session = Receiver();
  if (!session || (arrival != nullptr && jumpWatch.CapturedBeforeJump(arrival->counter))) return;
  CounterCapture now;
  // Without an arrival capture, the bytes are timed by the counter and the PC clock as read now.
  if (arrival == nullptr) {
    now.counter = counterScale.Now();
    now.pcNtp = platform.clock.ReadNtpSeconds();
    now.pcLocal = platform.clock.GetLocalTime();
  }
  // Buffer length before these bytes, so the hunt is given where the newly added text starts.
  const size_t textBefore = session->link.sentenceBuffer.Text().size();
  session->link.OnBytes(data, size, arrival != nullptr ? *arrival : now);
  HuntOnRecords(SpeedHuntWiring(), *session, textBefore, arrival);
  TellLinePace(SpeedHuntWiring(), *session);
}

void App::OnBytesDropped(uint64_t dropped) {
  LogWithPcTime(StrPrintf("受信データが多すぎるため破棄しました(%llu バイト)",
                          static_cast<unsigned long long>(dropped)));
}

void App::OnNoModemLines() {
  ReceiverSession* session = Receiver();
  // The flag is per session, so the notice is logged once per connection.
  if (!session || session->link.NoModemLinesReported) return;
  session->link.NoModemLinesReported = true;
  LogWithPcTime("1PPS信号は使えません(DSR非対応のポート)");
}

void App::OnPortLost(const std::string& reason) {
  // The status bar and log are told even when no receiver session is open.
  if (ReceiverSession* session = Receiver()) session->portLost = true;
  ShowStatus("受信機のポートが失われました!! (" + reason + ")");
  LogWithPcTime("受信機のポートが失われました");
}

// A time jump under the program (a suspend, the clock set by another
// program): what was measured across it is undone.
void App::LookForTimeJump() {
  const std::optional<TimeJumpWatch::Jump> jump = jumpWatch.Look();
  if (!jump) return;
  LogWithPcTime(jump->kind == TimeJumpWatch::Jump::Kind::kResumed
                    ? StrPrintf("時刻の飛びを検出しました(休止から復帰: %.1f秒)", jump->seconds)
                    : StrPrintf("時刻の飛びを検出しました(他のプログラムが時計を変更: %+.3f秒)",
                                jump->seconds));
  // The clock check made before the jump no longer holds, so it is repeated at once.
  discipline.CheckAgainAtOnce();
  // A request that waited across it has its receive time on the other side.
  server.NoteClockStep(counterScale.Now());
  if (ReceiverSession* s = Receiver()) {
    // The link and the time keeping both discard what they captured before the jump, or their next
    // edge would be measured against a reference across it.
    s->link.ForgetBeforeJump();
    s->time.ForgetBeforeJump();
  }
  if (Network()) {
    // An exchange under way measured across the jump.
    client.Cancel();
    // Replaces the cancelled exchange with a fresh request, rather than waiting for the next
    // periodic one.
    AskServerNow(kSendPeriodic);
  }
}

// Gathers references only, with no copies; the tick's pending flag is passed so time keeping can
// read and clear a pending "同期".
TimeKeepingLinks TimeKeepingLinksOf(App& app, ReceiverSession& session) {
  return {app.settings,     session.cfg,      app.platform.clock,     app.counterScale,
          app.discipline,   app.burstDelay,   app.leapSeconds,        app.tick.ClockSetPending,
          session.presenter};
}
