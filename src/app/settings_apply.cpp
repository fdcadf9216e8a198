#include "app/settings_apply.h"

#include "app/app.h"
#include "common/text_format.h"
#include "settings/settings_change.h"
#include "settings/settings_dialog.h"

namespace {

// Logging switched on: a file of its own from now, where the start-up log
// goes (the current directory). Switching it off leaves an open file open
// and idle.
void StartLogFile(App& app, int32_t keepDays) {
  const LocalTimeRecord now = app.platform.clock.GetLocalTime();
  if (!app.log.OpenFile(now, keepDays)) {
    app.platform.messageBoxes.Show("ログファイルのオープンに失敗");
  }
  app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "Quorログ開始"));
}

}  // namespace

void ButtonParmSetApply(App& app, const SettingsDialog& dialog) { ApplySettings(app, dialog.Chosen()); }

void ApplySettings(App& app, const Settings& chosen) {
  const SettingsChange change{app.settings, chosen};
  app.settings = chosen;
  const Settings& s = change.after;
  // The client's schedule counts afresh; the user has taken over from a
  // network connection made again by itself.
  app.client.schedule.NtpRequestCount = 0;
  app.reconnect.Stop();
  UseTimeZone(app, s.TimeZone);
  app.ApplyAccessSettings();
  if (change.LoggingSwitchedOn()) StartLogFile(app, s.LogKeepDays);
  // Read again even when the name stays: its keys may have been edited.
  LoadKeyFileSetting(app);
}

void UseTimeZone(App& app, int32_t hours) {
  app.discipline.UseTimeZone(hours);
  app.view.LabelJst = hours == 9 ? "JST" : "LST";
}

void LoadKeyFileSetting(App& app) {
  app.keys.Clear();
  const std::string& path = app.settings.KeyFile;
  if (path.empty()) return;
  KeyFileLoad load = LoadKeyFile(path);
  if (load.refused) {
    app.LogWithPcTime(load.refusal);
    return;
  }
  for (const KeyFileProblem& p : load.parse.problems) {
    app.LogWithPcTime(StrPrintf("鍵ファイル %s の %d 行目を使いません(%s)", path.c_str(), p.line, p.reason.c_str()));
  }
  app.keys = std::move(load.parse.keys);
  app.LogWithPcTime(StrPrintf("鍵ファイル %s から鍵を %zu 個読みました", path.c_str(), app.keys.Size()));
}
