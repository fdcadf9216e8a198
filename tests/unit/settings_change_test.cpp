/*
 * Checks which single setting changes SettingsChange::ConnectionChanged reports, by comparing a
 * default Settings with a copy that differs in exactly one field.
 */
#include "settings/settings_change.h"

#include <gtest/gtest.h>

namespace {

// Which changes need the connection made again.
TEST(SettingsChange, ConnectionChanged) {
  // Every case copies this same default, so each lambda changes one field and the result reflects
  // that field alone.
  const Settings base;
  const struct {
    const char* what;
    void (*change)(Settings&);
    bool differs;
  } cases[] = {
      {"port", [](Settings& s) { s.Port = 1; }, true},
      {"device", [](Settings& s) { s.ComDevice[0] = "/dev/ttyUSB0"; }, true},
      {"line speed", [](Settings& s) { s.serial.boudRate = 6; }, true},
      {"time zone", [](Settings& s) { s.TimeZone = 0; }, true},
      {"server", [](Settings& s) { s.ServerIpAddr = "10.0.0.1"; }, true},
      {"interval", [](Settings& s) { s.NtpIntv = 30; }, false},
      {"frequency loop", [](Settings& s) { s.FreqAdjust = 0; }, false},
      {"access", [](Settings& s) { s.NtpAllow = "10.0.0.0/8"; }, false},
      {"log file", [](Settings& s) { s.IsLogOut = 1; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings after = base;
    c.change(after);
    // The extra parentheses keep the comma inside the braces from splitting the EXPECT_EQ macro's
    // arguments.
    EXPECT_EQ((SettingsChange{base, after}.ConnectionChanged()), c.differs);
  }
}

}  // namespace
