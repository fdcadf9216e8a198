#pragma once

class App;
class SettingsDialog;
struct Settings;

// `chosen` becomes the running settings: the access rules, the time zone
// and the key file are taken up again, and logging switched on opens a new
// log file at once.
void ApplySettings(App& app, const Settings& chosen);

// The settings dialog closed with "設定": its values become the running
// settings. Switching logging on opens a new log file at once; the new time
// zone takes effect for the program's own local time and the time label.
void ButtonParmSetApply(App& app, const SettingsDialog& dialog);

// Reads the key file named by `KeyFile` into the shared keys, in place of
// those held before, and logs what was taken and what not (never a key).
// An empty setting leaves no keys.
void LoadKeyFileSetting(App& app);
