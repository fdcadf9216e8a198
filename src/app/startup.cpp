/*
 * Holds the app's start-up and shut-down steps. PrepareToRun loads the settings and the network
 * facts. FormShow, called through StartRunning, does the one-time first-show work and then the
 * tick starts: it opens the log file, logs load problems, reads the key file and binds port 123.
 * StopRunning stops the tick before writing the closing lines, and ReleaseAtExit stops the tick
 * and closes the receiver port. The delay spin buttons and the tray button are handled here too.
 */
#include "app/startup.h"

#include "app/app.h"
#include "app/connection.h"
#include "app/settings_apply.h"
#include "app/tick.h"
#include "common/text_format.h"
#include "settings/settings_persistence.h"

namespace {

// dSSS stays within 0..9 through the spin buttons and is shown times ten with a sign; for example,
// 3 shows "+30".
void ShowDelaySetting(App& app) { app.view.EditdSS = StrPrintf("%+d", app.settings.dSSS * 10); }

// Port 123 serves the time in every state; without it Quor still runs (as a
// client it cannot hear answers then), and says why.
void BindTimeService(App& app) {
  std::string reason;
  const UdpEndpoint::BindResult result = app.platform.udp.Bind(kNtpPort, app, reason);
  std::string why;
  // The flag is set before the switch, so kOk returns with it true. Every other result records a
  // fault text for the status report and is shown and logged with a local-time stamp.
  app.timeServiceBound = result == UdpEndpoint::BindResult::kOk;
  switch (result) {
    case UdpEndpoint::BindResult::kOk: return;
    case UdpEndpoint::BindResult::kNoRight:
      why = "権限がありません";
      app.timeServiceFault = "no right to bind it (CAP_NET_BIND_SERVICE)";
      break;
    case UdpEndpoint::BindResult::kInUse:
      why = "他のプログラムが使用中です";
      app.timeServiceFault = "in use by another program";
      break;
    case UdpEndpoint::BindResult::kFailed:
      why = reason;
      app.timeServiceFault = reason;
      break;
  }
  const LocalTimeRecord t = app.platform.clock.GetLocalTime();
  const std::string line = Stamped(t.Hour, t.Minute, t.Second, "UDPポート123を開けません(" + why + ")");
  app.ShowStatus(line);
  app.LogLine(line);
}

}  // namespace

void PrepareToRun(App& app) {
  // The serial part is reset before loading, so values the store lacks keep their defaults.
  app.settings.serial = SerialParams{};
  app.settingsLoad = LoadSettings(app.platform.settingsStore, app.settings);
  // The time zone is taken up right after loading, before anything shows local time.
  UseTimeZone(app, app.settings.TimeZone);

  if (auto address = app.platform.networkInfo.OwnIpv4Address()) {
    app.NetworkAvailable = true;
    app.OwnIpAddress = *address;
  } else {
    app.NetworkAvailable = false;
    app.platform.messageBoxes.Show("ネットワーク機能が使えません!!");
  }
  app.ownAddresses = app.platform.networkInfo.OwnAddresses();
  app.ApplyAccessSettings();
  app.FirstShowPending = true;
}

bool FormShow(App& app) {
  // Only PrepareToRun sets FirstShowPending and it is cleared just below, so the rest runs once
  // for each PrepareToRun.
  if (!app.FirstShowPending) return false;
  ShowDelaySetting(app);
  app.ShowStatus("オフライン、ＰＣの時刻を表示中");

  app.FirstShowPending = false;
  const LocalTimeRecord now = app.platform.clock.GetLocalTime();
  // The log file is opened, when IsLogOut is 1, before the start line is written, so that line
  // goes into it.
  if (app.settings.IsLogOut == 1 && !app.log.OpenFile(now, app.settings.LogKeepDays)) {
    app.platform.messageBoxes.Show("ログファイルのオープンに失敗");
  }
  app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "Quor運用開始"));
  for (const std::string& problem : app.settingsLoad.problems) {
    app.LogLine(Stamped(now.Hour, now.Minute, now.Second, problem));
  }
  // The settings could not be read at all, so the defaults loaded before LoadSettings are what
  // runs.
  if (app.settingsLoad.unreadable) app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "既定の設定で動作します"));
  LoadKeyFileSetting(app);
  // These come from the access rules taken up by ApplyAccessSettings in PrepareToRun.
  for (const std::string& entry : app.access.BadEntries()) {
    app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "NtpAllowの指定を無視しました: " + entry));
  }
  BindTimeService(app);
  return true;
}

void FormCloseQuery(App& app) {
  app.discipline.KeepFrequency(true);
  app.LogWithPcTime("Quor運用終了");
  // Closed whenever open, also when logging was switched off meanwhile, so
  // the file is flushed.
  if (app.log.File().IsOpen()) app.log.File().Close();
}

void ReleaseAtExit(App& app) {
  // Stopping the tick first means no tick runs while the receiver port is being closed.
  StopTick(app);
  CloseReceiverPort(app);
}

bool StartRunning(App& app) {
  // FormShow returns false once the first showing has been done, so a repeated call does not start
  // a second tick.
  if (!FormShow(app)) return false;
  StartTick(app);
  return true;
}

void StopRunning(App& app) {
  StopTick(app);
  FormCloseQuery(app);
}

bool ButtonToTaskTrayClick(App& app) {
  if (app.Connected()) return true;
  app.platform.messageBoxes.Show("受信機またはタイムサーバと接続して下さい!!");
  return false;
}

void CSpinButtondSSUpClick(App& app) {
  // The value wraps: 9, or anything above it, goes up to 0.
  app.settings.dSSS = app.settings.dSSS >= 9 ? 0 : app.settings.dSSS + 1;
  ShowDelaySetting(app);
}

void CSpinButtondSSDownClick(App& app) {
  // The value wraps: 0, or anything below it, goes down to 9.
  app.settings.dSSS = app.settings.dSSS <= 0 ? 9 : app.settings.dSSS - 1;
  ShowDelaySetting(app);
}
