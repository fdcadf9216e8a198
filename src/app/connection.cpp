#include "app/connection.h"

#include "app/app.h"
#include "app/open_failure_text.h"
#include "app/receiver_speed.h"
#include "app/serial_line_for.h"
#include "app/settings_apply.h"
#include "common/time_arithmetic.h"

namespace {

// Opens the receiver port. A failure names the device and why, in the
// status bar and the log (with what to do about it); a configuration the
// driver refuses also gets its message box.
void OpenPort(App& app) {
  app.ShowStatus("接続の手続き中");
  SerialLine line = SerialLineFor(app.settings.serial, app.settings.Port);
  if (app.settings.Port >= 0 && static_cast<size_t>(app.settings.Port) < app.settings.ComDevice.size()) {
    line.device = app.settings.ComDevice[app.settings.Port];
  }
  std::string errorText;
  ReceiverSession* session = app.Receiver();
  bool speedless = false;
  if (session) {
    session->link.SetCharacterTime(CharacterSeconds(line));
    const std::string device = app.platform.serialPort.DevicePath(line.portIndex, line.device);
    // A USB CDC-ACM receiver or a pseudo-terminal has no line speed: its
    // bytes are timed by the pace they come at, and no speed is hunted.
    const std::optional<std::string> driver = app.platform.serialPort.SpeedlessDriverOf(device);
    session->link.SetSpeedlessDriver(driver.value_or(""));
    speedless = driver.has_value();
    // A USB adapter passes the 1PPS late by up to its polling time; unless
    // the user stated the pulse's delay, the claim counts that much more.
    const Settings& s = app.settings;
    if (s.PpsDelayUs == 0 && s.PpsSpreadUs == 0) {
      session->time.pulses.UnseenPulseLatency = app.platform.serialPort.PulseLatencyOf(device);
    }
  }
  const auto result = app.platform.serialPort.Open(line, app, errorText);
  if (result != SerialPort::OpenResult::Ok) {
    if (result == SerialPort::OpenResult::ConfigureFailed) {
      app.platform.messageBoxes.ShowSystemError(errorText);
    }
    const OpenFailureText told = OpenFailureTextOf(app.platform.serialPort.LastOpenFailure(), errorText);
    app.ShowStatus(told.status);
    app.LogWithPcTime(told.log);
    return;
  }
  if (session && speedless) {
    app.LogWithPcTime("通信速度の設定はこの受信機(" + session->link.SpeedlessDriver() +
                      ")には効きません。文字の時間は受信の間隔から求めます");
  } else if (session) {
    StartSpeedHunt(*session, line);
  }
  app.ShowStatus("接続しました");
}

NetworkSessionDeps NetworkSessionDepsOf(App& app) {
  return {app.settings, app.client, app.platform.udp, app, app.platform.clock, app.platform.textCodec,
          app, app.networkView};
}

ReceiverSessionDeps ReceiverSessionDepsOf(App& app) {
  Platform& p = app.platform;
  return {app.settings, p.serialPort, p.timers, p.messageBoxes, p.beeper, app.counterScale, app.view, app, app,
          [&app](int minute, int second) {
            const TestDialogModel* dialog = app.TestDialog();
            if (dialog && dialog->CheckBoxAutoSync && !app.settings.ServerIpAddr.empty() &&
                app.client.schedule.Due(minute, second, app.settings.NtpIntv)) {
              app.client.SendSntpRequest(ClientRole::kReceiver, app.ServiceSource(), kSendPeriodic);
            }
          }};
}

void ConnectNetwork(App& app, bool again) {
  if (!app.NetworkAvailable) {
    app.platform.messageBoxes.Show("ネットワーク機能が使えません!!");
    return;
  }
  if (app.IsOwnServerAddress(app.settings.ServerIpAddr)) {
    app.platform.messageBoxes.Show("ＩＰアドレスが重複しています!!");
    return;
  }
  if (app.settings.ServerIpAddr.empty()) {
    app.platform.messageBoxes.Show("接続先のアドレスを指定して下さい!!");
    return;
  }
  // The PC clock is not known to keep the server's time until its first
  // answer sets it.
  app.discipline.ForgetClockCheck();
  app.connection.emplace<NetworkSession>(NetworkSessionDepsOf(app), again);
  app.LogWithPcTime("NTP接続開始");
}

void ConnectReceiver(App& app) {
  app.LogWithPcTime("受信機への接続要求");
  app.client.NewConnection();
  const Settings& s = app.settings;
  app.burstDelay.UseKind(static_cast<ReceiverKind>(s.Receiver),
                         s.SentenceDelayMs >= 0 ? s.SentenceDelayMs / 1000.0 : -1,
                         s.SentenceSpreadMs >= 0 ? s.SentenceSpreadMs / 1000.0 : -1);
  app.connection.emplace<ReceiverSession>(ReceiverSessionDepsOf(app));
  app.Receiver()->link.SetPulseDelay(s.PpsDelayUs * 1e-6);
  // The PC clock is not known to keep this receiver's time until checked.
  app.discipline.ForgetClockCheck();
  OpenPort(app);
}

// A connection begins, made by the user or, `again`, by network mode itself
// after a silent server (the server's kisses then still hold).
void MakeConnection(App& app, bool again) {
  const LocalTimeRecord now = app.platform.clock.GetLocalTime();
  UseTimeZone(app, app.settings.TimeZone);
  // Until the first edge, the time served is the PC's, counted from now.
  app.servedReference.FromPcClock(app.counterScale.Now(),
                                  LocalTimeToNtpSeconds(now, app.settings.TimeZone));
  app.client.schedule.Start(now.Minute);

  if (app.settings.Port == kNetworkPort) {
    ConnectNetwork(app, again);
  } else {
    ConnectReceiver(app);
  }
}

void EndConnection(App& app) {
  MainView& v = app.view;
  // A "同期" asked for while connected belongs to that connection.
  app.tick.ClockSetPending = false;
  app.ShowStatus("オフライン、ＰＣの時刻を表示中");
  app.LogWithPcTime("接続終了");

  if (app.Network()) {
    app.Disconnected();
    return;
  }
  app.client.Cancel();
  v.CSpinButtondSSVisible = true;
  v.EditNumMsg.clear();
  CloseReceiverPort(app);
}

}  // namespace

void CloseReceiverPort(App& app) {
  if (!app.Receiver()) return;
  app.platform.serialPort.Close();
  app.Disconnected();
}

void Connect(App& app) {
  app.reconnect.Stop();
  if (!app.Connected()) MakeConnection(app, false);
}

void Disconnect(App& app) {
  app.reconnect.Stop();
  if (app.Connected()) EndConnection(app);
}

void ConnectNetworkAgain(App& app) {
  if (app.Connected() || app.settings.Port != kNetworkPort) return;
  MakeConnection(app, true);
  app.AskServerNow(kSendPeriodic);
}

void AskServerPosition(App& app) {
  if (NetworkSession* n = app.Network()) n->AskPosition();
}

void SyncNow(App& app) {
  if (NetworkSession* n = app.Network()) {
    // Disabled while a request is awaited.
    if (!app.Controls().ButtonSyncPCEnabled) return;
    n->SendSntpRequest(kSendByButton);
    return;
  }
  // Offline the press itself is the moment to round from.
  if (!app.Connected()) {
    app.tick.SyncPressCount = app.counterScale.Now();
    app.tick.SyncPressTime = app.platform.clock.GetLocalTime();
  }
  app.tick.ClockSetPending = true;
}
