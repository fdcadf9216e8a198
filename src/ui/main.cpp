#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "app/status_facts.h"
#include "platform/linux/flock_instance_lock.h"
#include "platform/linux/journal_stream.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/status_socket.h"
#include "platform/qt/termination_signals.h"
#include "service/headless_adapters.h"
#include "service/run_headless.h"
#include "service/wait_sync.h"
#include "settings/settings_persistence.h"
#include "ui/application_identity.h"
#include "ui/command_line.h"
#include "ui/desktop_platform.h"
#include "ui/tmainform.h"

namespace {

// `quor --status`: the running Quor's answer on standard output.
int PrintStatus(const StatusRequest& request) {
  const std::string path = StatusSocketPath();
  std::string answer, reason;
  if (!QueryStatus(path, request, 3000, answer, reason)) {
    std::fprintf(stderr, "quor: no Quor is running for this user (nothing answers at %s: %s)\n",
                 path.c_str(), reason.c_str());
    return 1;
  }
  std::fputs(answer.c_str(), stdout);
  return 0;
}

// Whether the window has somewhere to go: a display named, or a window
// system chosen. Without, Qt would abort with a misleading message.
bool WindowSystemNamed(const CommandLine& command) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  return command.windowSystemNamed || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is read before any window system is touched: a bad
  // option, --help and --version end here, with or without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLine command = ReadCommandLine(arguments);
  switch (command.run) {
    case CommandLine::Run::kBadUsage:
      std::fprintf(stderr, "quor: %s Try 'quor --help'.\n", qPrintable(command.error));
      return 2;
    case CommandLine::Run::kHelp:
      std::fputs(qPrintable(CommandLineHelp()), stdout);
      return 0;
    case CommandLine::Run::kVersion:
      std::printf("quor %s\n", QUOR_VERSION);
      return 0;
    default:
      break;
  }
  SetApplicationIdentity(QUOR_VERSION);
  // --status, --wait-sync and --headless need no window system either.
  const bool windowed = command.run == CommandLine::Run::kWindow;
  if (windowed && !WindowSystemNamed(command)) {
    std::fputs("quor: no display for the window (DISPLAY and WAYLAND_DISPLAY are not set); "
               "without a window: quor --headless\n", stderr);
    return 1;
  }
  std::unique_ptr<QCoreApplication> application;
  if (windowed) {
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setWindowIcon(QuorIcon());
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (command.run == CommandLine::Run::kStatus) return PrintStatus(StatusRequest{command.sources, command.json});
  if (command.run == CommandLine::Run::kWaitSync) return WaitSync({command.timeoutSeconds, command.withinMs});

  // One instance at a time, with or without a window; a second window start
  // ends at once, showing nothing.
  FlockInstanceLock lock("TarrowMekkino");
  if (!lock.Acquired()) {
    if (!windowed) std::fputs("quor: another Quor is already running\n", stderr);
    return 1;
  }
  if (!windowed) {
    // The service does not run on settings it cannot read: it ends, saying
    // why, and its manager starts it again once the file is fixed.
    QtSettingsStore store;
    Settings stored;
    const SettingsLoadReport load = LoadSettings(store, stored);
    if (load.unreadable) {
      WriteJournalLine(LogPriority::kError, "quor: " + load.problems.front() + "; ending with status 1");
      return 1;
    }
    return RunHeadless();
  }

  // SIGTERM, SIGINT and SIGHUP end the window program as closing it does. Without
  // them caught it still runs; the signals then end it at once.
  TerminationSignals termination;
  if (!termination.Installed()) std::fputs("quor: cannot catch SIGTERM, SIGINT and SIGHUP\n", stderr);
  QObject mainThreadContext;
  DesktopPlatform desktop(&mainThreadContext);
  App app(desktop.platform);
  auto form = std::make_unique<TMainForm>(app);
  StatusSocketServer status([&app](const StatusRequest& request) { return StatusAnswerText(app, request); });
  // Started with its standard error in the journal (a desktop session's
  // launcher, a user unit): the log goes there too, with priorities.
  if (StderrIsJournal()) {
    app.log.SetMirror([](const std::string& line) { WriteJournalLine(line); });
  } else {
    // What was wrong with the stored settings, also where whoever started
    // the window looks (the log has it too; the journal gets it from there).
    for (const std::string& problem : app.settingsLoad.problems) {
      std::fprintf(stderr, "quor: %s\n", problem.c_str());
    }
    if (app.settingsLoad.unreadable) std::fputs("quor: 既定の設定で動作します\n", stderr);
  }
  std::string statusFault;
  if (!status.Listen(StatusSocketPath(), statusFault)) {
    std::fprintf(stderr, "quor: --status will not be answered (%s)\n", statusFault.c_str());
  }
  desktop.messageBoxes.SetOwner(form.get());
  desktop.poster.SetAfterEach([&form] { form->RefreshSoon(); });
  desktop.timers.SetAfterEach([&form] { form->RefreshSoon(); });
  desktop.messageBoxes.SetAfterEach([&form] { form->RefreshSoon(); });
  QObject::connect(&termination, &TerminationSignals::Received, form.get(), &TMainForm::EndBySignal);
  form->show();
  // As a click would, once the window has been shown and its tick started.
  if (command.connect) {
    QTimer::singleShot(0, form.get(), &TMainForm::ButtonConnectClick);
  }
  const int result = application->exec();
  // The window goes first (it stops the tick and releases the port), while
  // the adapters it uses still exist.
  form.reset();
  return result;
}
