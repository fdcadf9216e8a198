#include "service/run_headless.h"

#include <signal.h>

#include <QCoreApplication>

#include "app/app.h"
#include "app/status_facts.h"
#include "platform/linux/systemd_notifier.h"
#include "platform/qt/status_socket.h"
#include "platform/qt/termination_signals.h"
#include "service/headless_adapters.h"
#include "service/headless_platform.h"
#include "service/headless_service.h"

int RunHeadless() {
  TerminationSignals termination;
  if (!termination.Installed()) {
    WriteJournalLine(LogPriority::kError, "quor: cannot catch SIGTERM, SIGINT and SIGHUP");
    return 1;
  }
  QObject mainThreadContext;
  HeadlessPlatform platform(&mainThreadContext);
  App app(platform.platform);
  app.log.SetMirror([](const std::string& line) { WriteJournalLine(line); });
  SystemdNotifier notifier;
  HeadlessService service(app, notifier);
  StatusSocketServer status([&app](const StatusRequest& request) { return StatusAnswerText(app, request); });
  std::string statusFault;
  if (!status.Listen(StatusSocketPath(), statusFault)) {
    WriteJournalLine(LogPriority::kWarning, "quor: --status will not be answered (" + statusFault + ")");
  }
  platform.timers.SetAfterEach([&service] { service.AfterTimer(); });
  // SIGHUP reads the settings again, as daemons do; the others end the run.
  QObject::connect(&termination, &TerminationSignals::Received, &service, [&service](int number) {
    if (number == SIGHUP) {
      service.Reload();
    } else {
      service.Stop();
    }
  });
  service.Start();
  return QCoreApplication::exec();
}
