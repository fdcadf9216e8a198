#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cwchar>
#include <vector>

#if defined(__GLIBC__)
#include <locale.h>
#endif

namespace {

struct Options {
  QCommandLineOption help{{"h", "help"}, QString::fromUtf8("このヘルプを表示します。")};
  QCommandLineOption version{{"v", "version"}, QString::fromUtf8("版を表示します。")};
  QCommandLineOption connect{"connect", QString::fromUtf8("起動後に「接続(&G)」を一度押します。")};
  QCommandLineOption headless{
      "headless", QString::fromUtf8("ウィンドウなしで動き、すぐに接続します(時刻サーバ用)。"
                                    "ログは標準エラーにも出ます。SIGTERM、SIGINTで終了し、SIGHUPで設定を読み直します。")};
  QCommandLineOption status{
      "status", QString::fromUtf8("動いているQuorの状態(時刻源、受信機、Stratum、同期しているか・しない理由、"
                                  "最後の誤差と補正、ポート123、配信の件数)を表示します。"
                                  "Quorが動いていなければ終了コード1です。")};
  QCommandLineOption json{"json", QString::fromUtf8("--status の結果をJSONで出します。")};
  QCommandLineOption sources{"sources",
                             QString::fromUtf8("--status で、時刻源ごとの最近の測定の統計を表示します。")};
  QCommandLineOption waitSync{
      "wait-sync", QString::fromUtf8("動いているQuorがPCの時計を同期するまで待ちます。同期すれば終了コード0、"
                                     "時間切れなら1です。")};
  QCommandLineOption timeout{"timeout", QString::fromUtf8("--wait-sync で待つ最長の秒数(既定: 無制限)。"), "S"};
  QCommandLineOption within{
      "within", QString::fromUtf8("--wait-sync で、最後の誤差がこのミリ秒以内になるまで待ちます。"), "MS"};

  // In the order --help lists them.
  std::vector<const QCommandLineOption*> Listed() const {
    return {&help, &version, &connect, &headless, &status, &json, &sources, &waitSync, &timeout, &within};
  }
};

// Qt's own options for the window system and the widgets, which QApplication
// takes out of the arguments; accepted here so that they reach it.
constexpr const char* kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "title", "icon", "name", "visual",
    "style", "stylesheet", "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString OneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed(); }

bool IsAsciiWordChar(QChar c) { return c.unicode() < 0x80 && !c.isSpace(); }

// Japanese punctuation that ends a phrase: a line may end after it.
bool EndsPhrase(QChar c) { return QStringView(u"、。，．）」』】").contains(c); }

// `text` cut into the pieces a line may be made of. A line may end where the
// Unicode line-breaking rules allow it (never before "、" or ")"), and of
// those places first after blanks and after the punctuation that ends a
// Japanese phrase, so that words stay whole; a piece too wide for a line
// alone is cut at the rules' other places (between Japanese characters),
// never inside a run of ASCII characters ("--status", "SIGTERM").
QStringList Pieces(const QString& text, int columns) {
  std::vector<qsizetype> phraseEnds, otherBreaks;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) {
    const QChar before = text[p - 1];
    if (p == text.size() || before.isSpace() || EndsPhrase(before)) {
      phraseEnds.push_back(p);
    } else if (!(IsAsciiWordChar(before) && IsAsciiWordChar(text[p]))) {
      otherBreaks.push_back(p);
    }
  }
  if (phraseEnds.empty() || phraseEnds.back() != text.size()) phraseEnds.push_back(text.size());
  QStringList pieces;
  qsizetype start = 0;
  for (const qsizetype end : phraseEnds) {
    const QString phrase = text.mid(start, end - start);
    if (TerminalColumns(phrase.trimmed()) <= columns) {
      pieces << phrase;
    } else {
      qsizetype from = start;
      for (const qsizetype p : otherBreaks) {
        if (p <= start || p >= end) continue;
        pieces << text.mid(from, p - from);
        from = p;
      }
      pieces << text.mid(from, end - from);
    }
    start = end;
  }
  return pieces;
}

// `text` in lines of at most `columns` columns made of whole pieces; a
// single word wider than that stays whole on its own line.
QStringList Wrap(const QString& text, int columns) {
  QStringList lines;
  QString line;
  for (const QString& piece : Pieces(text, columns)) {
    const QString candidate = line + piece;
    if (line.isEmpty() || TerminalColumns(candidate.trimmed()) <= columns) {
      line = candidate;
      continue;
    }
    lines << line.trimmed();
    line = piece;
  }
  if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return lines;
}

QString Names(const QCommandLineOption& option) {
  QStringList names;
  for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  const QString value = option.valueName().isEmpty() ? QString() : " <" + option.valueName() + ">";
  return names.join(", ") + value;
}

// The value of an option that takes a number of 0 or more; an error text
// when it is not one.
std::optional<double> NonNegative(const QCommandLineParser& parser, const QCommandLineOption& option,
                                  QString& error) {
  if (!parser.isSet(option)) return std::nullopt;
  bool ok = false;
  const double v = parser.value(option).toDouble(&ok);
  if (ok && v >= 0 && v <= 1e9) return v;
  error = QStringLiteral("--%1 needs a number of 0 or more, not \"%2\".")
              .arg(option.names().first(), parser.value(option));
  return std::nullopt;
}

}  // namespace

int TerminalColumns(const QString& text) {
  int columns = 0;
#if defined(__GLIBC__)
  // wcwidth() knows the widths under a UTF-8 locale, whatever the user's is.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
#endif
  for (const char32_t c : text.toUcs4()) {
    int width = c < 0x80 ? 1 : 2;  // without the locale: wide, so that lines only get shorter
#if defined(__GLIBC__)
    if (utf8) width = std::max(0, wcwidth(static_cast<wchar_t>(c)));
#endif
    columns += width;
  }
#if defined(__GLIBC__)
  if (utf8) uselocale(previous);
#endif
  return columns;
}

CommandLine ReadCommandLine(const QStringList& arguments) {
  const Options options;
  QCommandLineParser parser;
  // "-platform offscreen" is one option, as Qt reads it, not eight letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const QCommandLineOption* option : options.Listed()) parser.addOption(*option);
  for (const char* name : kQtOptionsWithValue) parser.addOption(QCommandLineOption(name, QString(), "value"));
  for (const char* name : kQtFlags) parser.addOption(QCommandLineOption(name, QString()));

  CommandLine line;
  const auto bad = [&line](const QString& error) {
    line.run = CommandLine::Run::kBadUsage;
    line.error = OneLine(error);
    return line;
  };
  if (!parser.parse(arguments)) return bad(parser.errorText());
  if (!parser.positionalArguments().isEmpty()) {
    return bad(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
  }
  if (parser.isSet(options.help)) {
    line.run = CommandLine::Run::kHelp;
    return line;
  }
  if (parser.isSet(options.version)) {
    line.run = CommandLine::Run::kVersion;
    return line;
  }
  line.windowSystemNamed = parser.isSet("platform") || parser.isSet("display");
  line.connect = parser.isSet(options.connect);
  line.json = parser.isSet(options.json);
  line.sources = parser.isSet(options.sources);
  const bool headless = parser.isSet(options.headless), status = parser.isSet(options.status),
             waitSync = parser.isSet(options.waitSync);
  if (int(headless) + int(status) + int(waitSync) > 1) {
    return bad("Only one of --headless, --status and --wait-sync goes at a time.");
  }
  if (line.json && !status) return bad("--json goes with --status.");
  if (line.sources && !status) return bad("--sources goes with --status.");
  if (line.connect && (status || waitSync)) return bad("--connect goes with the window or --headless.");
  if ((parser.isSet(options.timeout) || parser.isSet(options.within)) && !waitSync) {
    return bad("--timeout and --within go with --wait-sync.");
  }
  QString error;
  line.timeoutSeconds = NonNegative(parser, options.timeout, error);
  line.withinMs = NonNegative(parser, options.within, error);
  if (!error.isEmpty()) return bad(error);
  if (status) line.run = CommandLine::Run::kStatus;
  if (waitSync) line.run = CommandLine::Run::kWaitSync;
  if (headless) line.run = CommandLine::Run::kHeadless;
  return line;
}

QString CommandLineHelp(int columns) {
  const Options options;
  const auto listed = options.Listed();
  int namesWidth = 0;
  for (const QCommandLineOption* option : listed) namesWidth = std::max(namesWidth, TerminalColumns(Names(*option)));
  const int indent = 2, gap = 2;
  const int descriptionColumn = indent + namesWidth + gap;
  QString text = "Usage: quor [options]\n";
  for (const QString& l : Wrap(QString::fromUtf8("GPS時刻でPCの時計を合わせ、LANに配信します。"), columns)) text += l + "\n";
  text += "\nOptions:\n";
  for (const QCommandLineOption* option : listed) {
    const QString names = Names(*option);
    const QStringList lines = Wrap(option->description(), std::max(20, columns - descriptionColumn));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString head = i == 0 ? QString(indent, ' ') + names : QString();
      text += head + QString(descriptionColumn - TerminalColumns(head), ' ') + lines[i] + "\n";
    }
  }
  return text;
}
