#pragma once
#include <cstdint>

class App;
class SettingsDialog;
struct Settings;

// `chosen` becomes the running settings, and each part of the program that
// keeps something of them apart is told what it needs: the client counts its
// requests afresh and network mode no longer connects again by itself; the
// time zone, the access rules and the key file are taken up again; logging
// switched on opens a new log file at once.
void ApplySettings(App& app, const Settings& chosen);

// The settings dialog closed with "設定": its values become the running
// settings. Switching logging on opens a new log file at once; the new time
// zone takes effect for the program's own local time and the time label.
void ButtonParmSetApply(App& app, const SettingsDialog& dialog);

// The time zone (hours ahead of UTC), told to those that keep it apart from
// the settings: the clock discipline, and with it the PC clock's local time,
// and the time label ("JST" for +9, else "LST").
void UseTimeZone(App& app, int32_t hours);

// Reads the key file named by `KeyFile` into the shared keys, in place of
// those held before, and logs what was taken and what not (never a key).
// An empty setting leaves no keys.
void LoadKeyFileSetting(App& app);
