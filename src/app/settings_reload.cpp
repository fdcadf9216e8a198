/*
 * Reads the stored settings again while the service runs and hands them to ApplySettings. Before
 * that, it decides whether the current connection must be ended and made afresh.
 */
#include "app/settings_reload.h"

#include "app/app.h"
#include "app/connection.h"
#include "app/settings_apply.h"
#include "net/sntp_client.h"
#include "settings/settings_change.h"
#include "settings/settings_persistence.h"

Settings ReadStoredSettings(SettingsStore& store, SettingsLoadReport& report) {
  Settings s;
  // The serial part is reset first, so values the store lacks keep their defaults.
  s.serial = SerialParams{};
  report = LoadSettings(store, s);
  return s;
}

void ReloadServiceSettings(App& app, Settings& taken) {
  SettingsLoadReport load;
  Settings stored = ReadStoredSettings(app.platform.settingsStore, load);
  for (const std::string& problem : load.problems) app.LogWithPcTime(problem);
  if (load.unreadable) {
    app.LogWithPcTime("設定を読み直せません(今の設定のまま動作します)");
    return;
  }
  // This is computed before `taken` is overwritten, since the comparison needs the previously read
  // values.
  const bool reconnect = app.Connected() && SettingsChange{taken, stored}.ConnectionChanged();
  taken = stored;
  app.LogWithPcTime(reconnect ? "設定を読み直しました(接続し直します)" : "設定を読み直しました");
  if (reconnect) {
    Disconnect(app);  // "接続終了"
  } else if (app.Connected()) {
    // The line as it runs (a speed found by the hunt stays).
    stored.serial = app.settings.serial;
  }
  ApplySettings(app, stored);
  // After a Disconnect, or when no connection existed, this makes a new one and asks the server at
  // once.
  if (!app.Connected()) {
    Connect(app);
    app.AskServerNow(kSendByButton);
  }
}
