#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for. It is read before any Qt application
// exists, so that a bad option, --help, --version, --status and --headless
// never touch a window system.
struct CommandLine {
  enum class Run { kWindow, kHeadless, kStatus, kWaitSync, kHelp, kVersion, kBadUsage };
  Run run = Run::kWindow;
  bool connect = false;  // --connect: press "接続(&G)" once the window is up
  bool json = false;     // --json: the --status answer as JSON
  bool sources = false;  // --sources: --status with each source's statistics
  // --wait-sync: how long at most (seconds), and within how much (ms).
  std::optional<double> timeoutSeconds, withinMs;
  // -platform NAME or -display NAME: Qt is told where the window goes.
  bool windowSystemNamed = false;
  QString error;         // kBadUsage: what is wrong, one line
};

// Reads the arguments as the program got them (the program's name first).
// Qt's own window-system options (-platform NAME, -style NAME, -reverse,
// ...) are accepted and left for QApplication, which takes them out.
CommandLine ReadCommandLine(const QStringList& arguments);

// The usage and the options, each description wrapped at word boundaries
// (between Japanese characters where a line may break, at blanks in other
// text) so that no line is wider than `columns` terminal columns.
QString CommandLineHelp(int columns = 79);

// Terminal columns `text` takes: two for the wide East Asian characters.
int TerminalColumns(const QString& text);
