// The command line read before any window system, the help text's wrapping,
// and the program's icon.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "ui/application_identity.h"
#include "ui/command_line.h"

namespace {

using Mode = CommandLine::Run;

TEST(CommandLineRead, EachArgumentListGivesItsRun) {
  const struct {
    QStringList args;
    Mode run;
    bool connect = false, json = false;
  } cases[] = {
      {{}, Mode::kWindow},
      {{"--connect"}, Mode::kWindow, true},
      // Qt's own options stay for QApplication, in either dash form.
      {{"-platform", "offscreen", "--connect"}, Mode::kWindow, true},
      {{"--platform=offscreen", "-style", "fusion", "-reverse"}, Mode::kWindow},
      {{"--headless"}, Mode::kHeadless},
      {{"--headless", "--connect"}, Mode::kHeadless, true},
      {{"--status"}, Mode::kStatus},
      {{"--json", "--status"}, Mode::kStatus, false, true},
      {{"--status", "--sources"}, Mode::kStatus},
      {{"--wait-sync"}, Mode::kWaitSync},
      {{"-h"}, Mode::kHelp},
      {{"--headless", "--help"}, Mode::kHelp},
      {{"-v"}, Mode::kVersion},
      {{"--version", "--status"}, Mode::kVersion},
  };
  for (const auto& c : cases) {
    const CommandLine line = ReadCommandLine(QStringList{"quor"} + c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(line.run, c.run);
    EXPECT_EQ(line.connect, c.connect);
    EXPECT_EQ(line.json, c.json);
    EXPECT_TRUE(line.error.isEmpty());
  }
  EXPECT_TRUE(ReadCommandLine({"quor", "--status", "--sources"}).sources);
  const CommandLine wait = ReadCommandLine({"quor", "--wait-sync", "--timeout", "30", "--within=0.5"});
  EXPECT_EQ(wait.timeoutSeconds, 30.0);
  EXPECT_EQ(wait.withinMs, 0.5);
  EXPECT_FALSE(ReadCommandLine({"quor", "--wait-sync"}).timeoutSeconds.has_value());
  EXPECT_TRUE(ReadCommandLine({"quor", "-platform", "xcb"}).windowSystemNamed);
  EXPECT_TRUE(ReadCommandLine({"quor", "-display", ":1"}).windowSystemNamed);
  EXPECT_FALSE(ReadCommandLine({"quor", "--connect"}).windowSystemNamed);
}

TEST(CommandLineRead, AWrongLineIsToldInOneLineNamingWhatIsWrong) {
  const struct {
    QStringList args;
    const char* named;
  } cases[] = {
      {{"--headles"}, "headles"},
      {{"--headless", "--bogus"}, "bogus"},
      {{"-hv"}, "hv"},  // not -h -v: one word
      {{"extra"}, "extra"},
      {{"--", "--headless"}, "--headless"},  // after "--" only arguments
      {{"-platform"}, "platform"},           // its value is missing
      {{"--json"}, "--status"},
      {{"--headless", "--status"}, "--headless"},
      {{"--status", "--connect"}, "--connect"},
      {{"--status", "--wait-sync"}, "--wait-sync"},
      {{"--sources"}, "--status"},
      {{"--timeout", "5"}, "--wait-sync"},
      {{"--wait-sync", "--timeout", "-1"}, "\"-1\""},
      {{"--wait-sync", "--within", "soon"}, "\"soon\""},
      {{"--wait-sync", "--timeout"}, "timeout"},  // its value is missing
      // Help does not hide a mistake beside it.
      {{"--help", "--bogus"}, "bogus"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ReadCommandLine(QStringList{"quor"} + c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(line.run, Mode::kBadUsage);
    EXPECT_TRUE(line.error.contains(c.named)) << line.error.toStdString();
    EXPECT_FALSE(line.error.contains('\n'));
  }
}

TEST(TerminalColumnsOf, WideEastAsianCharactersTakeTwo) {
  const struct {
    const char* text;
    int columns;
  } cases[] = {{"", 0}, {"--status", 8}, {"時刻", 4}, {"「接続(&G)」", 12}, {"ﾎﾟｰﾄ", 4}, {"±3", 2}};
  for (const auto& c : cases) EXPECT_EQ(TerminalColumns(QString::fromUtf8(c.text)), c.columns) << c.text;
}

TEST(CommandLineHelpText, WrapsOnWordsWithinTheWidthAndLosesNothing) {
  // Words that a break inside would spoil.
  const QStringList whole = {"--status", "--headless", "--wait-sync", "SIGTERM", "SIGHUP", "Stratum", "JSON", "Quor"};
  const QRegularExpression option("^  (-\\S+(, --\\S+)?( <\\S+>)?)\\s+");
  const QRegularExpression blanks("\\s+");
  const QString full = CommandLineHelp(1000);
  EXPECT_TRUE(full.startsWith("Usage: quor [options]\n"));
  for (const int width : {40, 50, 60, 79, 100}) {
    SCOPED_TRACE(width);
    const QString help = CommandLineHelp(width);
    QString joined, previous;
    for (const QString& line : help.split('\n')) {
      EXPECT_LE(TerminalColumns(line), width) << line.toStdString();
      const QString text = line.trimmed().remove(option);
      // Never a line that starts with what closes a phrase.
      EXPECT_FALSE(text.startsWith(QString::fromUtf8("、")) || text.startsWith(QString::fromUtf8("。")) ||
                   text.startsWith(')'))
          << line.toStdString();
      // At the width used, where every phrase fits on a line, a description
      // goes on in the next line only after a blank or where a phrase ends.
      if (width >= 79 && line.startsWith("   ") && !previous.isEmpty()) {
        EXPECT_TRUE(previous.endsWith(QString::fromUtf8("、")) || previous.endsWith(QString::fromUtf8("。")) ||
                    full.contains(previous.right(3) + " " + text.left(3)))
            << previous.toStdString() << " | " << text.toStdString();
      }
      previous = line.startsWith("  ") ? text : QString();
      joined += line;
    }
    for (const QString& word : whole) {
      EXPECT_EQ(help.count(word), full.count(word)) << word.toStdString();
    }
    // The same text as unwrapped, blanks aside.
    EXPECT_EQ(joined.remove(blanks), QString(full).remove(blanks));
  }
}

TEST(ApplicationIcon, IsQuorsPictureAtEverySize) {
  const QIcon icon = QuorIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : {16, 32, 64}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.width(), size);
    // The clock face's blue ring, left of the centre, on a transparent corner.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    const QColor ring = image.pixelColor(size * 6 / 64, size * 36 / 64);
    EXPECT_GT(ring.blue(), 120) << size;
    EXPECT_LT(ring.red(), 60) << size;
  }
}

}  // namespace
