#include "platform/qt/settings_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

namespace {

std::string LineFault(qsizetype number, const char* why) { return std::to_string(number) + "行目: " + why; }

}  // namespace

std::optional<std::string> SettingsFileFault(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() && !info.exists()) return "リンク先のファイルがありません";
  if (!info.exists()) return std::nullopt;
  if (info.isDir()) return "ファイルでなくディレクトリです";
  // A pipe or a device could block the start or never end.
  if (!info.isFile()) return "通常のファイルではありません";
  if (info.size() > kSettingsFileMaxBytes) {
    return "大きすぎます(" + std::to_string(info.size()) + "バイト)";
  }
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) {
    if (errno == EACCES || errno == EPERM) return "読み取りの権限がありません";
    return errno != 0 ? std::string(std::strerror(errno)) : file.errorString().toStdString();
  }
  const QByteArray text = file.read(kSettingsFileMaxBytes + 1);
  if (file.error() != QFileDevice::NoError) return file.errorString().toStdString();
  if (text.size() > kSettingsFileMaxBytes) return "大きすぎます";
  return SettingsTextFault(text);
}

std::optional<std::string> SettingsTextFault(const QByteArray& text) {
  if (text.startsWith("\xEF\xBB\xBF")) return LineFault(1, "先頭にBOMがあります(BOMなしのUTF-8で保存して下さい)");
  const QList<QByteArray> lines = text.split('\n');
  bool continued = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qsizetype number = i + 1;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = QString(utf8.decode(lines[i])).trimmed();
    if (utf8.hasError()) return LineFault(number, "UTF-8でない文字があります");
    if (continued) {
      continued = line.endsWith('\\');
      continue;
    }
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      if (!line.endsWith(']')) return LineFault(number, "「]」がありません");
      if (line.size() == 2) return LineFault(number, "[]の中に名前がありません");
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) return LineFault(number, "「名前=値」の形ではありません");
    if (line.left(equals).trimmed().isEmpty()) return LineFault(number, "「=」の前に名前がありません");
    continued = line.endsWith('\\');
  }
  return std::nullopt;
}
