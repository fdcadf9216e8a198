#include "service/headless_service.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "app/app.h"
#include "app/connection.h"
#include "app/settings_reload.h"
#include "app/startup.h"
#include "app/status_facts.h"
#include "platform/linux/systemd_notifier.h"
#include "service/headless_adapters.h"
#include "timekeeping/clock_status_line.h"

HeadlessService::HeadlessService(App& app, SystemdNotifier& notifier, QObject* parent)
    : QObject(parent), app_(app), notifier_(notifier) {}

// The tick stops, a receiver port still open is released.
HeadlessService::~HeadlessService() { ReleaseAtExit(app_); }

void HeadlessService::Start() {
  PrepareToRun(app_);
  taken_ = app_.settings;
  StartRunning(app_);
  Connect(app_);
  app_.AskServerNow(kSendByButton);  // with the own protocol, once its handshake is answered
  ReportStatus();
  if (EndWithoutPort("could not be opened")) return;
  notifier_.Ready(ServiceStatusLine(GatherStatus(app_)));
  toldState_ = ServiceStatusLine(GatherStatus(app_), false);
}

bool HeadlessService::EndWithoutPort(const char* when) {
  if (app_.settings.Port == kNetworkPort || app_.platform.serialPort.IsOpen()) return false;
  WriteJournalLine(LogPriority::kError,
                   std::string("quor: the receiver's port ") + when + "; ending with status 1");
  // Once the event loop runs: leaving it before it has started does nothing.
  QTimer::singleShot(0, this, [this] { Stop(1); });
  return true;
}

void HeadlessService::Stop(int exitStatus) {
  if (stopped_) return;
  stopped_ = true;
  notifier_.Stopping();
  if (app_.Connected()) Disconnect(app_);  // "接続終了", the port is released
  StopRunning(app_);  // the tick stops, "Quor運用終了", the log file is closed
  QCoreApplication::exit(exitStatus);
}

void HeadlessService::Reload() {
  if (stopped_) return;
  notifier_.Reloading();
  ReloadServiceSettings(app_, taken_);
  ReportStatus();
  if (EndWithoutPort("could not be opened with the settings read again")) return;
  notifier_.Ready(ServiceStatusLine(GatherStatus(app_)));
  toldState_ = ServiceStatusLine(GatherStatus(app_), false);
}

void HeadlessService::AfterTimer() {
  if (app_.tick.Count == seenTicks_) return;
  seenTicks_ = app_.tick.Count;
  ReportStatus();
  const bool minute = seenTicks_ % kTicksPerMinute == 0;
  // Once a minute how the clock is kept; standard error only, not the log.
  if (minute) WriteJournalLine(LogPriority::kInfo, ClockStatusLine(app_.discipline.State()));
  if (seenTicks_ % 10 == 0) TellServiceManager(minute);
  // A receiver that went away (a USB receiver unplugged) ends the run as a
  // port missing at start does, so the service manager reopens it once it
  // is back.
  if (app_.Receiver() && app_.Receiver()->portLost && !stopped_) {
    WriteJournalLine(LogPriority::kError, "quor: the receiver's port was lost; ending with status 1");
    Stop(1);
  }
}

void HeadlessService::TellServiceManager(bool always) {
  if (stopped_ || !notifier_.Listening()) return;
  const StatusFacts facts = GatherStatus(app_);
  const std::string state = ServiceStatusLine(facts, false);
  if (!always && state == toldState_) return;
  toldState_ = state;
  notifier_.Status(ServiceStatusLine(facts));
}

void HeadlessService::ReportStatus() {
  const std::string& text = app_.view.StatusBar;
  if (text == shownStatus_) return;
  shownStatus_ = text;
  // Many texts are shown and logged alike; those are on standard error already.
  const auto& memo = app_.log.MemoLog();
  const auto recent = memo.end() - std::min<std::ptrdiff_t>(memo.size(), 8);
  if (text.empty() || std::find(recent, memo.end(), text) != memo.end()) return;
  WriteJournalLine("状態: " + text);
}
