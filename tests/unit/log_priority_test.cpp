/*
 * Checks that PriorityOf ranks the program's own log lines by their wording and that
 * WithPriorityPrefix puts a journal priority prefix before text. Each table case is checked alone
 * through PriorityOf, so the order of cases does not matter. The prefix test covers both forms:
 * one that takes the priority from the text, and one given the priority by the caller.
 */
#include "app/log_priority.h"

#include <gtest/gtest.h>

namespace {

// The program's own lines, as they are written, get the priority of what
// they say; a line the table does not know is information.
TEST(LogPriority, LinesAreRankedByWhatTheySay) {
  // Each case pairs a line, exactly as the program logs it (time stamps and brackets included),
  // with the priority it must get.
  const struct {
    const char* line;
    LogPriority want;
  } cases[] = {
      {"12:00:05  時刻校正に失敗", LogPriority::kError},
      {"12:00:05  時刻校正に失敗［遅延量 +0.001 秒、補正量 -0.977 秒］", LogPriority::kError},
      {"状態: 12:00:00  接続に失敗!!", LogPriority::kError},
      {"12:00:00  UDPポート123を開けません(権限がありません)", LogPriority::kError},
      {"Quor: ログファイルのオープンに失敗", LogPriority::kError},
      {"12:00:00  鍵ファイル /etc/quor/keys を読めません(No such file or directory)", LogPriority::kError},
      {"12:00:00  周波数補正値を保存できません(/var/lib/quor/Quor.drift: Permission denied)", LogPriority::kError},
      {"12:00:00  NTPサーバに拒否されました(DENY)、再接続まで要求しません", LogPriority::kError},
      {"12:00:00  設定ファイル /etc/quor/Quor.conf の読み込みに失敗しました(3行目: 「]」がありません)",
       LogPriority::kError},
      {"12:00:00  設定を読み直せません(今の設定のまま動作します)", LogPriority::kError},
      {"12:00:00  既定の設定で動作します", LogPriority::kWarning},
      {"12:00:00  設定の範囲外の値を無視しました: TimeZone=20 (-13..13)", LogPriority::kWarning},
      {"12:00:00  設定の長すぎる値を切り詰めました: ServerIpAddr (200バイト、最大107バイト)", LogPriority::kWarning},
      {"12:00:00  設定の不明な項目を無視しました: Prot", LogPriority::kWarning},
      {"12:00:00  受信が途絶えました", LogPriority::kWarning},
      {"12:00:00  測位不能", LogPriority::kWarning},
      {"12:00:00  同期を見合わせました［補正量 +4000.000 秒!!］", LogPriority::kWarning},
      {"12:00:00  受信機の日付 2006/01/01 は正しくありません。受信機の時刻を時刻源にしません", LogPriority::kWarning},
      {"12:00:00  受信機の時刻がPCの時計と+32400秒ずれています。受信機の時刻を時刻源にしません", LogPriority::kWarning},
      {"12:00:00  秒補正が合っていないようです(+1が正しいようです)", LogPriority::kWarning},
      {"12:00:00  周波数補正できません(時計を調整する権限がありません)", LogPriority::kWarning},
      {"12:00:00  Quor運用開始", LogPriority::kNotice},
      {"12:00:03  接続開始(Performance Frequency : 10000000)", LogPriority::kNotice},
      {"12:00:00  NTP接続開始", LogPriority::kNotice},
      {"12:00:00  同期しました［遅延量 +0.001 秒、補正量 +0.010 秒］", LogPriority::kNotice},
      {"12:00:00  受信機の日付 2006/01/01 をGPS週番号の周回(1024週)分進めて 2025/08/17 とします", LogPriority::kNotice},
      {"12:00:00  設定を読み直しました", LogPriority::kNotice},
      {"12:00:00  LI:0,VN:4,Mode:3,Stratum:0,Poll:6,Prec:-20,From:10.0.0.7", LogPriority::kDebug},
      {"12:00:00  1PPS interval : 10000012 ±  3", LogPriority::kDebug},
      {"時計: 誤差 +0.000012 秒, 周波数補正 -12.500 ppm, 時刻源 1PPS", LogPriority::kInfo},
      {"12:00:00  報時要求 - 2026/01/16 12:00:00", LogPriority::kInfo},
      {"", LogPriority::kInfo},
  };
  for (const auto& c : cases) {
    // Labels any failed expectation with the line under test, so one bad case among many is named.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PriorityOf(c.line), c.want);
  }
}

// The prefix the journal reads; each line of a text of several has its own.
TEST(LogPriority, PrefixBeforeEachLine) {
  // The one-argument form ranks the text itself: this line is an error, so it gets 3, the syslog
  // number for error, as "<3>".
  EXPECT_EQ(WithPriorityPrefix("12:00:00  時刻校正に失敗"), "<3>12:00:00  時刻校正に失敗");
  // Warning is 4: "a\nb" becomes "<4>a\n<4>b", with no newline added at the end.
  EXPECT_EQ(WithPriorityPrefix(LogPriority::kWarning, "a\nb"), "<4>a\n<4>b");
  // An empty text still gets the prefix alone, here "<7>" for debug.
  EXPECT_EQ(WithPriorityPrefix(LogPriority::kDebug, ""), "<7>");
}

}  // namespace
