#pragma once
#include "settings/settings.h"
#include "settings/settings_persistence.h"

class App;
class SettingsStore;

// The stored settings as a start reads them: the defaults, with the store's
// values over them; `report` tells what was wrong with them.
Settings ReadStoredSettings(SettingsStore& store, SettingsLoadReport& report);

// The service is told to read its settings again (SIGHUP): the stored
// settings and the key file are taken as "設定" takes the dialog's. When
// what the connection was made with changed in the store since `taken` (the
// stored settings last read), it is ended and made again with the new
// ones; otherwise it goes on, its line as it runs. Not connected (a
// network connection waiting to be made again), it connects. `taken`
// becomes what was read now. What was wrong with the stored settings is
// logged; a store that cannot be read at all changes nothing (the service
// goes on as it runs, rather than on the defaults).
void ReloadServiceSettings(App& app, Settings& taken);
