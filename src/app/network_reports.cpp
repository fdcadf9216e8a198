/*
 * Turns what the SNTP server and client report into status-bar, log and test-dialog lines, and
 * decides how many of them reach the log. Tell for a seen packet first writes the count of packet
 * lines held back, then shows the packet's own line. Tell for a client report sends stray answers
 * and refusals through per-minute limits, and sends every other result through LinesOf. Tick
 * writes the held-back count even in seconds when no packet arrives.
 */
#include "app/network_reports.h"

#include <cmath>

#include "common/text_format.h"
#include "common/time_arithmetic.h"
#include "net/sntp_reply_checks.h"

namespace {

// Floor rather than truncation keeps each limit's period steady: 125.9 seconds falls in second 125
// and in minute 2.
int64_t WholeSecond(double ntpSeconds) { return static_cast<int64_t>(std::floor(ntpSeconds)); }
int64_t WholeMinute(double ntpSeconds) { return static_cast<int64_t>(std::floor(ntpSeconds / 60.0)); }

std::string StampedAt(const LocalTimeRecord& t, const std::string& text) {
  return Stamped(t.Hour, t.Minute, t.Second, text);
}

// ", and N more" for the lines a limit held back before this one.
std::string WithEarlier(const std::string& line, uint64_t earlier) {
  // With no lines held back, the line is returned unchanged, so the suffix is only added when
  // there is something to count.
  if (earlier == 0) return line;
  return line + StrPrintf("、ほか %llu 件", static_cast<unsigned long long>(earlier));
}

// Why an answer was not taken; the leap indicator's text has always been
// shown without a time.
std::string RefusalLine(const ClientReport& r) {
  // A leap-indicator refusal returns without a stamp. The three stratum-like faults share one
  // text, and kNone stamps an empty text.
  const NtpPacket& p = r.reply;
  std::string text;
  switch (r.fault) {
    case ReplyFault::kKissRate:
      // The hold is given in ticks, and dividing by 10 truncates, so 15 ticks reads as 1 second
      // here.
      text = StrPrintf("NTPサーバから要求を控えるよう求められました(RATE)、%d 秒待ちます", r.holdTicks / 10);
      break;
    case ReplyFault::kKissDeny:
      text = StrPrintf("NTPサーバに拒否されました(%s)、再接続まで要求しません", KissCode(p).c_str());
      break;
    case ReplyFault::kLeap:
      return StrPrintf("メッセージ無効(LI=%d)", p.LeapIndicator);
    case ReplyFault::kKissOther:
    case ReplyFault::kStratum:
    case ReplyFault::kLocalClock:
      text = StrPrintf("応答メッセージ無効(Stratum=%d)", p.Stratum);
      break;
    case ReplyFault::kVersion:
      text = StrPrintf("NTP応答を採用しません(バージョン %d)", p.Version);
      break;
    case ReplyFault::kNoTransmit:
      text = "NTP応答を採用しません(送信時刻なし)";
      break;
    case ReplyFault::kTransmitBeforeReceive:
      text = "NTP応答を採用しません(送信時刻が受信時刻より前)";
      break;
    case ReplyFault::kRoundTrip:
      text = StrPrintf("NTP応答を採用しません(往復時間 %+.3lf 秒)", r.times.RoundTrip());
      break;
    case ReplyFault::kDistance:
      text = StrPrintf("NTP応答を採用しません(ルート距離 %.3lf 秒)", RootDistance(p, r.times.RoundTrip()));
      break;
    case ReplyFault::kNotAuthentic:
      text = "NTP応答を採用しません(鍵で認証できません)";
      break;
    case ReplyFault::kCryptoNak:
      text = "NTP応答を採用しません(サーバが鍵を認めません)";
      break;
    case ReplyFault::kNone:
      break;
  }
  return StampedAt(r.at, text);
}

// A result as each place shows it: a row of the test dialog, the status bar
// and log of a receiver connection, and those of the network mode.
struct ResultLines {
  // Only the kTooFar, kNotSet and kCorrected results make the three lines differ.
  std::string dialogRow, receiverLine, networkLine;
};

ResultLines LinesOf(const ClientReport& r) {
  using Kind = ClientReport::Kind;
  const double delay = r.times.RoundTrip();
  const double offset = r.times.Offset();
  const std::string measured = StrPrintf("delay : %+.6lf sec, dT : %+.6lf sec", delay, offset);
  std::string line;
  switch (r.kind) {
    case Kind::kDenied:
      line = StampedAt(r.at, "NTPサーバに拒否されています、再接続まで要求しません");
      break;
    case Kind::kHeld:
      // Adding 9 before dividing rounds the remaining wait up, so 15 ticks shows 2 seconds and 1
      // tick shows 1 rather than 0.
      line = StampedAt(r.at, StrPrintf("NTPサーバの求めにより要求を控えています(あと %d 秒)", (r.holdTicks + 9) / 10));
      break;
    case Kind::kNoKey:
      line = StampedAt(r.at, StrPrintf("鍵 %d が鍵ファイルにないため要求しません", static_cast<int>(r.key)));
      break;
    case Kind::kNoAnswer:
      line = StampedAt(r.at, r.unauthenticSeen ? "NTPサーバから鍵で認証できる応答がありません"
                                             : "NTPサーバから応答がありません");
      break;
    case Kind::kTooFar:
      // The dialog row and the receiver line carry no time stamp here, while the network line
      // does.
      return {"Delay exceeds 1 hour limit!!", "Delay exceeds 1 hour limit!!",
              StampedAt(r.at, StrPrintf("同期を見合わせました［補正量 %+.3lf 秒!!］", offset))};
    case Kind::kNotSet: {
      const std::string stamp = Hms(r.at.Hour, r.at.Minute, r.at.Second);
      const std::string failed = stamp + "  時刻校正に失敗 " + measured;
      return {failed, failed,
              stamp + StrPrintf("  時刻校正に失敗［遅延量 %+.3lf 秒、補正量 %+.3lf 秒］", delay, offset)};
    }
    case Kind::kCorrected:
      return {StampedAt(r.at, measured), StampedAt(r.at, measured),
              StampedAt(r.at, StrPrintf("同期しました［遅延量 %+.3lf 秒、補正量 %+.3lf 秒］", delay, offset))};
    // These two kinds fall through to three empty lines. Tell handles both of them before calling
    // LinesOf.
    case Kind::kRefused:
    case Kind::kIgnored:
      break;
  }
  return {line, line, line};
}

}  // namespace

void NetworkReports::Tell(const NtpPacketSeen& seen) {
  const NtpPacket& p = seen.packet;
  // The held-back count is written before this packet's line, so the log keeps its order.
  LogUnloggedPackets(seen.pcNow);
  // The packet line is skipped while the test dialog is shown, and a request is only logged when
  // `logRequests` is not 0.
  if (!d_.testDialog.TestDialogShown() && (d_.logRequests != 0 || !seen.request)) {
    const LocalTimeRecord local = NtpSecondsToLocalTime(seen.arrivalNtp, d_.timeZone);
    std::string line = StampedAt(local, StrPrintf("LI:%d,VN:%d,Mode:%d,Stratum:%d,Poll:%d,Prec:%d",
                                                p.LeapIndicator, p.Version, p.Mode, p.Stratum,
                                                p.Poll, p.Precision));
    if (seen.request) line += ",From:" + seen.fromAddress;
    ShowAndLogPacket(line, seen.pcNow);
  }
  // An answer that is not in server mode and says it is unsynchronised gets a second line after
  // its packet line.
  if (p.Mode != NtpPacket::kModeServer && !seen.request &&
      p.LeapIndicator == NtpPacket::kLeapUnsynchronised) {
    ShowAndLogPacket(StrPrintf("メッセージ無効(LI=%d)", p.LeapIndicator), seen.pcNow);
  }
}

void NetworkReports::Tell(const ClientReport& report) {
  if (report.kind == ClientReport::Kind::kIgnored) {
    const int64_t minute = WholeMinute(d_.clock.ReadNtpSeconds());
    // The count of earlier stray lines is taken before this one is judged, and it rides on this
    // line when the line passes.
    const uint64_t earlier = strays_.TakeUnlogged(minute);
    if (!strays_.Allow(minute)) return;
    d_.log.LogWithPcTime(WithEarlier(StrPrintf("要求していない応答を無視しました(%s,From:%s)",
                                               report.what.c_str(), report.from.c_str()),
                                     earlier));
    return;
  }
  if (report.kind == ClientReport::Kind::kRefused) {
    TellRefusal(report);
    return;
  }
  const ResultLines lines = LinesOf(report);
  if (d_.testDialog.TestDialogShown()) {
    d_.testDialog.AddTestDialogRow(lines.dialogRow);
  } else {
    ShowAndLog(report.role == ClientRole::kReceiver ? lines.receiverLine : lines.networkLine);
  }
}

// A refusal is shown always and logged once a minute for each reason; a
// "DENY" each time, as nothing more is asked after it.
void NetworkReports::TellRefusal(const ClientReport& report) {
  const std::string line = RefusalLine(report);
  if (d_.testDialog.TestDialogShown()) {
    d_.testDialog.AddTestDialogRow(line);
    return;
  }
  // A kiss-of-death "DENY" bypasses the per-minute limit, because nothing more is asked after it.
  if (report.fault == ReplyFault::kKissDeny) {
    ShowAndLog(line);
    return;
  }
  d_.status.ShowStatus(line);
  // The vector has one limit for each fault up to kCryptoNak, so the fault's value indexes it
  // directly, and each reason is limited on its own.
  LogRateLimit& limit = refusals_[static_cast<size_t>(report.fault)];
  const int64_t minute = WholeMinute(d_.clock.ReadNtpSeconds());
  const uint64_t earlier = limit.TakeUnlogged(minute);
  if (!limit.Allow(minute)) return;
  d_.log.LogLine(WithEarlier(line, earlier));
}

void NetworkReports::Tick() { LogUnloggedPackets(d_.clock.ReadNtpSeconds()); }

void NetworkReports::ShowAndLog(const std::string& line) {
  d_.status.ShowStatus(line);
  d_.log.LogLine(line);
}

void NetworkReports::ShowAndLogPacket(const std::string& line, double pcNow) {
  d_.status.ShowStatus(line);
  // The line always reaches the status bar; only the log is rate-limited by whole PC seconds.
  if (packetLines_.Allow(WholeSecond(pcNow))) d_.log.LogLine(line);
}

void NetworkReports::LogUnloggedPackets(double pcNow) {
  const uint64_t n = packetLines_.TakeUnlogged(WholeSecond(pcNow));
  if (n == 0) return;
  d_.log.LogWithPcTime(StrPrintf("NTPパケット %llu 件の記録を省略しました", static_cast<unsigned long long>(n)));
}
