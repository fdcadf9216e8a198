#include "app/settings_apply.h"

#include "app/app.h"
#include "common/text_format.h"
#include "settings/settings_dialog.h"

void ButtonParmSetApply(App& app, const SettingsDialog& dialog) { ApplySettings(app, dialog.Chosen()); }

void ApplySettings(App& app, const Settings& chosen) {
  Settings& s = app.settings;
  const bool loggingSwitchedOn = s.IsLogOut == 0 && chosen.IsLogOut == 1;
  s = chosen;
  app.client.schedule.NtpRequestCount = 0;
  app.reconnect.Stop();
  app.discipline.UseTimeZone(s.TimeZone);
  app.ApplyAccessSettings();

  // Logging switched on: a file of its own from now, where the start-up
  // log goes (the current directory). Switching it off leaves an open file
  // open and idle.
  if (loggingSwitchedOn) {
    const LocalTimeRecord now = app.platform.clock.GetLocalTime();
    if (!app.log.OpenFile(now, s.LogKeepDays)) {
      app.platform.messageBoxes.Show("ログファイルのオープンに失敗");
    }
    app.LogLine(Stamped(now.Hour, now.Minute, now.Second, "Quorログ開始"));
  }

  // Read again even when the name stays: its keys may have been edited.
  LoadKeyFileSetting(app);

  app.view.LabelJst = s.TimeZone == 9 ? "JST" : "LST";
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
