#include "settings/settings_change.h"

bool SettingsChange::ConnectionChanged() const {
  const Settings& b = before;
  const Settings& a = after;
  return b.Port != a.Port || b.Receiver != a.Receiver || b.dSec != a.dSec || b.dSecChosen != a.dSecChosen ||
         b.BaseMesg != a.BaseMesg || b.TimeZone != a.TimeZone || !(b.serial == a.serial) ||
         b.ComDevice != a.ComDevice || b.ServerIpAddr != a.ServerIpAddr || b.LanOpt != a.LanOpt;
}
