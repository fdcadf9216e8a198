#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/test_dialog_rows.h"
#include "common/log_rate_limit.h"
#include "common/log_sink.h"
#include "common/status_sink.h"
#include "net/sntp_client.h"
#include "net/sntp_server.h"
#include "platform/pc_clock.h"

// Where what the SNTP server and client report is shown, and in which words.
// While the test dialog is shown the client's results are rows of it and the
// packets go unlogged; otherwise each is shown on the status bar and logged.
// The per-packet lines are logged a few a second, each kind of refused
// answer and the stray answers once a minute; the rest is counted, and the
// count told in the next line that is written.
class NetworkReports {
 public:
  // Per-packet log lines written each second at most; the rest are counted.
  static constexpr int kLogLinesPerSecond = 10;

  struct Deps {
    LogSink& log;
    StatusSink& status;
    TestDialogRows& testDialog;
    PcClock& clock;
    const int32_t& timeZone;     // hours of the program's local time
    const int32_t& logRequests;  // 0: no line per request (`LogRequests`)
  };
  explicit NetworkReports(const Deps& deps) : d_(deps) {}

  void Tell(const NtpPacketSeen& seen);
  void Tell(const ClientReport& report);
  // Once per tick: writes the count of packet lines held back in the
  // seconds before.
  void Tick();

 private:
  void TellRefusal(const ClientReport& report);
  void ShowAndLog(const std::string& line);
  // A packet line: shown always, logged a few a second.
  void ShowAndLogPacket(const std::string& line, double pcNow);
  void LogUnloggedPackets(double pcNow);

  Deps d_;
  LogRateLimit packetLines_{kLogLinesPerSecond};
  std::vector<LogRateLimit> refusals_ =
      std::vector<LogRateLimit>(static_cast<size_t>(ReplyFault::kCryptoNak) + 1, LogRateLimit{1});
  LogRateLimit strays_{1};
};
