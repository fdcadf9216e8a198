#pragma once
#include "settings/settings.h"

// A change of the running settings, the record before and after it, and what
// in it matters to whom.
struct SettingsChange {
  Settings before;
  Settings after;

  // The log file was off and is on: a file is opened at once.
  bool LoggingSwitchedOn() const { return before.IsLogOut == 0 && after.IsLogOut == 1; }
  // What a connection is made with changed (the port, its device and line,
  // the receiver kind and its second, the time zone, the server and its
  // protocol), so a connection must be made again to take it.
  bool ConnectionChanged() const;
};
