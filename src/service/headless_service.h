#pragma once
#include <QObject>
#include <cstdint>
#include <string>

#include "settings/settings.h"

class App;
class SystemdNotifier;

// Drives the core without a window: starts as the main window's first
// showing does and connects at once as "接続(&G)" would (in network mode also
// pressing "同期" once, so the clock is set now rather than at the first
// scheduled mark), runs the 100 ms tick, and on Stop disconnects and writes
// the closing lines. A receiver port that cannot be opened at start ends the
// run with status 1, so that a service manager tries again later (a USB
// receiver may not be there yet at boot), and so does a port lost while
// connected (unplugged). Status bar texts that are not log lines go to
// standard error too, so a failed connection is seen, and so does a line on
// the clock once a minute; every line carries the journal's priority prefix.
//
// The service manager is told when the service serves (connected, port 123
// bound or its failure told), the synchronisation state whenever it changes
// (and once a minute with the offset), a reload and the end.
class HeadlessService : public QObject {
  Q_OBJECT
 public:
  HeadlessService(App& app, SystemdNotifier& notifier, QObject* parent = nullptr);
  ~HeadlessService() override;

  void Start();
  // Ends the run once (later calls do nothing) and leaves the event loop
  // with the given exit status.
  void Stop(int exitStatus = 0);
  // Reads the stored settings and the key file again (SIGHUP), making the
  // connection again when what it was made with changed.
  void Reload();
  // Runs after every timer on the main loop; acts only after a tick.
  void AfterTimer();

 private:
  void ReportStatus();
  void TellServiceManager(bool always);
  // A receiver port that is not open after connecting ends the run with 1.
  bool EndWithoutPort(const char* when);
  static constexpr uint64_t kTicksPerMinute = 600;

  App& app_;
  SystemdNotifier& notifier_;
  uint64_t seenTicks_ = 0;
  bool stopped_ = false;
  std::string shownStatus_;
  std::string toldState_;  // the service manager's status, without the offset
  Settings taken_;         // the stored settings as last read
};
