#include "app/log_priority.h"

#include <string_view>

#include "common/text_format.h"

namespace {

struct Rank {
  std::string_view text;  // a part of the line that tells what it is
  LogPriority priority;
};

// The first entry whose text the line holds decides, so a longer or more
// particular text comes before a shorter one it contains.
constexpr Rank kRanks[] = {
    // Something failed.
    {"時刻校正に失敗", LogPriority::kError},
    {"時刻校正不能", LogPriority::kError},
    {"接続に失敗", LogPriority::kError},
    {"UDPポート123を開けません", LogPriority::kError},
    {"ログファイルのオープンに失敗", LogPriority::kError},
    {"ログファイルに書き込めませんでした", LogPriority::kError},
    {"周波数補正値を保存できません", LogPriority::kError},
    {"受信機のポートが失われました", LogPriority::kError},
    {"受信データが多すぎるため破棄しました", LogPriority::kError},
    {"コマンドを送信できませんでした", LogPriority::kError},
    {"ネットワーク機能が使えません", LogPriority::kError},
    {"タイムアウト発生", LogPriority::kError},
    {"NTPサーバに拒否されました", LogPriority::kError},
    {"を読めません", LogPriority::kError},
    {"所有者以外も開けるため使いません", LogPriority::kError},
    {"設定を読み直せません", LogPriority::kError},
    {"の読み込みに失敗しました", LogPriority::kError},
    // Reception, a source or a setting in trouble.
    {"は正しくありません", LogPriority::kWarning},
    {"受信機の時刻を時刻源にしません", LogPriority::kWarning},
    {"受信できません", LogPriority::kWarning},
    {"受信が途絶えました", LogPriority::kWarning},
    {"1PPS信号が途絶えました", LogPriority::kWarning},
    {"1PPS信号は使えません", LogPriority::kWarning},
    {"正常に通信できません", LogPriority::kWarning},
    {"メッセージなし", LogPriority::kWarning},
    {"測位不能", LogPriority::kWarning},
    {"UTC非同期", LogPriority::kWarning},
    {"受信タイミングエラー", LogPriority::kWarning},
    {"設定した種類より新しい受信機", LogPriority::kWarning},
    {"秒補正が合っていない", LogPriority::kWarning},
    {"周波数補正できません", LogPriority::kWarning},
    {"NTPサーバから応答がありません", LogPriority::kWarning},
    {"NTPサーバに拒否されています", LogPriority::kWarning},
    {"要求を控え", LogPriority::kWarning},
    {"NTP応答を採用しません", LogPriority::kWarning},
    {"同期を見合わせました", LogPriority::kWarning},
    {"メッセージ無効", LogPriority::kWarning},
    {"が鍵ファイルにないため", LogPriority::kWarning},
    {"行目を使いません", LogPriority::kWarning},
    {"うるう秒を予告しません", LogPriority::kWarning},
    {"時刻の飛びを検出しました", LogPriority::kWarning},
    {"1PPS信号の間隔が変わりました", LogPriority::kWarning},
    {"NtpAllowの指定を無視しました", LogPriority::kWarning},
    {"値を無視しました", LogPriority::kWarning},
    {"値を切り詰めました", LogPriority::kWarning},
    {"項目を無視しました", LogPriority::kWarning},
    {"既定の設定で動作します", LogPriority::kWarning},
    {"が見つかりません", LogPriority::kWarning},
    {"アドレスが重複しています", LogPriority::kWarning},
    {"確認できないため取り消しました", LogPriority::kWarning},
    // Milestones of the run.
    {"Quor運用開始", LogPriority::kNotice},
    {"Quor運用終了", LogPriority::kNotice},
    {"Quorログ開始", LogPriority::kNotice},
    {"受信機への接続要求", LogPriority::kNotice},
    {"接続開始", LogPriority::kNotice},
    {"接続終了", LogPriority::kNotice},
    {"正常受信に復帰", LogPriority::kNotice},
    {"1PPS信号が復帰しました", LogPriority::kNotice},
    {"同期しました", LogPriority::kNotice},
    {"として受信します", LogPriority::kNotice},
    {"と学習しました", LogPriority::kNotice},
    {"システムの時刻サービスで同期されています", LogPriority::kNotice},
    {"GPS週番号の周回", LogPriority::kNotice},
    {"bpsで受信しました", LogPriority::kNotice},
    {"再接続します", LogPriority::kNotice},
    {"から鍵を", LogPriority::kNotice},
    {"設定を読み直しました", LogPriority::kNotice},
    // Every packet and calibration.
    {"LI:", LogPriority::kDebug},
    {"NTPパケット", LogPriority::kDebug},
    {"1PPS interval", LogPriority::kDebug},
};

}  // namespace

LogPriority PriorityOf(const std::string& line) {
  for (const Rank& rank : kRanks) {
    if (line.find(rank.text) != std::string::npos) return rank.priority;
  }
  return LogPriority::kInfo;
}

std::string WithPriorityPrefix(LogPriority priority, const std::string& line) {
  // Each line of a text of several (a message box's) is a record of its own
  // there, so each gets the prefix.
  const std::string prefix = StrPrintf("<%d>", static_cast<int>(priority));
  std::string out = prefix;
  for (const char c : line) {
    out += c;
    if (c == '\n') out += prefix;
  }
  return out;
}
