#pragma once
#include <string>
#include <vector>

#include "platform/message_boxes.h"
#include "platform/settings_store.h"
#include "settings/settings.h"

// What reading the stored settings found wrong.
struct SettingsLoadReport {
  // The store is there but cannot be read (the file cannot be opened, or a
  // line of it is not in the file's form): every setting keeps its default.
  bool unreadable = false;
  // One log text (without the time) per finding: the store that cannot be
  // read, with the reason; a stored name Quor does not know; a value not
  // taken (not a number, outside its range, not text, too long) or cut.
  std::vector<std::string> problems;
};

// Reads the stored settings over `s`. A value that is missing, of the wrong
// type or outside its range keeps the value `s` already holds (its default);
// a server text or access list longer than the field's room is cut. A
// receiver kind with a fixed line then sets its second correction and line
// over what was read; "その他" keeps a stored second correction as the
// user's own and takes kOtherReceiverSecond without one. Everything but a
// missing value is told in the report.
SettingsLoadReport LoadSettings(SettingsStore& store, Settings& s);

// Writes all the values and tells the user the outcome; false when they
// could not be written.
bool StoreSettings(SettingsStore& store, const Settings& s, MessageBoxes& boxes);

// Removes the stored settings ("ｼｽﾃﾑから削除") and tells the user the outcome.
void DeleteStoredSettings(SettingsStore& store, MessageBoxes& boxes);
