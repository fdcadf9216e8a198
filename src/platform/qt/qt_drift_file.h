#pragma once
#include <QString>

#include "platform/drift_file.h"

// The drift file "Quor.drift", written through a temporary file and a
// rename (QSaveFile), so a crash leaves the old one. It lives in the
// service's state directory when there is one (systemd's StateDirectory=
// sets $STATE_DIRECTORY; the settings there are read-only to the service),
// else beside the settings file. With a state directory whose file is not
// there yet, the one beside the settings is read once (learned before).
class QtDriftFile : public DriftFile {
 public:
  explicit QtDriftFile(const QString& settingsPath,
                       const QString& stateDirectory = StateDirectoryFromEnvironment());
  std::optional<double> Read() override;
  bool Write(double ppm) override;
  std::string FaultText() const override { return fault_.toStdString(); }
  const QString& Path() const { return path_; }

  // The first directory of $STATE_DIRECTORY (a colon-separated list); empty
  // without it.
  static QString StateDirectoryFromEnvironment();

 private:
  QString path_;
  QString besideSettings_;  // where it was before a state directory (empty: the same)
  QString fault_;
};
