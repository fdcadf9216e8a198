#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// Whether the settings file at `path` can be read as QSettings reads an INI
// file, and why not: nullopt when it can be (or when there is none). It must
// be a regular file of at most kSettingsFileMaxBytes that can be opened, and
// whose text passes SettingsTextFault.
std::optional<std::string> SettingsFileFault(const QString& path);

// The first line of an INI text that QSettings would misread or skip, as
// "N行目: why": text that is not UTF-8, a byte order mark, a section without
// its "]", a line that is neither a comment (";" or "#"), a section nor
// "name=value", or one without a name. A value ending in "\" goes on in the
// next line, as QSettings reads it.
std::optional<std::string> SettingsTextFault(const QByteArray& text);

inline constexpr qint64 kSettingsFileMaxBytes = 1 << 20;
