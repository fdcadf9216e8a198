/*
 * Fixes the drift file's place at construction and reads it, falling back to the older place
 * beside the settings. Writes go through QSaveFile, keeping the last write's error text for
 * FaultText.
 */
#include "platform/qt/qt_drift_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/drift_text.h"

namespace {

constexpr const char* kName = "Quor.drift";

std::optional<double> ReadDrift(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // At most 65 bytes are read and parsed.
  const QByteArray text = file.read(65);
  return ParseDriftText(text.toStdString());
}

}  // namespace

QString QtDriftFile::StateDirectoryFromEnvironment() {
  const QString list = qEnvironmentVariable("STATE_DIRECTORY");
  // "/a:/b" gives "/a"; an unset variable gives empty.
  return list.section(':', 0, 0);
}

QtDriftFile::QtDriftFile(const QString& settingsPath, const QString& stateDirectory) {
  const QString beside = QFileInfo(settingsPath).absolutePath() + "/" + kName;
  if (stateDirectory.isEmpty()) {
    path_ = beside;
  } else {
    path_ = QDir(stateDirectory).absoluteFilePath(kName);
    // The fallback is kept only when the two paths differ.
    if (path_ != beside) besideSettings_ = beside;
  }
}

std::optional<double> QtDriftFile::Read() {
  // The fallback is read only while the state file is absent; once Write has created it, the old
  // file is no longer read.
  if (!besideSettings_.isEmpty() && !QFileInfo::exists(path_)) return ReadDrift(besideSettings_);
  return ReadDrift(path_);
}

bool QtDriftFile::Write(double ppm) {
  // mkpath's result is not checked; a failure shows up as the open's error below.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  const std::string text = DriftText(ppm);
  if (file.open(QIODevice::WriteOnly) &&
      file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
      file.commit()) {
    fault_.clear();
    return true;
  }
  // cancelWriting discards the temporary file, so the previous drift file stays as it was.
  fault_ = path_ + ": " + file.errorString();
  file.cancelWriting();
  return false;
}
