#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/tick_wait.h"
#include "net/ntp_keys.h"
#include "net/ntp_packet.h"
#include "net/service_time.h"
#include "net/sntp_reply_checks.h"
#include "common/local_time.h"
#include "platform/udp_endpoint.h"
#include "settings/settings.h"
#include "timekeeping/clock_discipline.h"

// Whom the client works for: a receiver connection (the test dialog's
// client), or the network mode, where it keeps the PC clock.
enum class ClientRole { kReceiver, kNetwork };

// Why a datagram was sent, so that a failed host lookup is told the right
// way: a message box only for what a button started.
enum SendTag : int { kSendPeriodic = 1, kSendByButton = 2 };

// When the network time client asks a server: at the whole 5-minute marks
// (second 0), every `NtpIntv` minutes.
struct NtpSchedule {
  int32_t NextNtpMinute = 0;
  int32_t NtpRequestCount = 0;

  // Starts the count at the 5-minute mark after `minute`.
  void Start(int minute);
  // True when a request is due at this minute and second of the receiver's
  // (or the PC's) time. Each mark counts once, however often it is asked.
  bool Due(int minute, int second, int ntpIntv);
};

// Whether a datagram from `from` can have come from the server set as
// `server`. An address (IPv4 or IPv6, `from` in the endpoint's usual text)
// must match; for a host name the endpoint does not say which address it
// reached, so the sender cannot be compared and the answer's other checks
// must carry the decision.
bool FromServer(const std::string& server, const std::string& from);

// A wait that backs off: the first is 5 seconds, each further one twice the
// one before, up to the request interval (`NtpIntv`, or a minute when it is
// 0). A server's "RATE" kisses and a silent server's reconnecting wait so.
class BackOff {
 public:
  static constexpr int kFirstTicks = 50;
  // The next wait, in ticks of 100 ms.
  int Next(int32_t ntpIntv);
  // The next wait is the first again.
  void Reset() { last_ = 0; }

 private:
  int last_ = 0;
};

// What the client tells of a request, its reply or its wait, for the program
// to put into words where they are shown.
struct ClientReport {
  enum class Kind {
    kDenied,     // a request not sent: a "DENY" or "RSTR" holds until connecting again
    kHeld,       // a request not sent: a "RATE" kiss holds the client back
    kNoKey,      // a request not sent: `ServerKey` is not in the key file
    kRefused,    // an answer not taken, for `fault` (a kiss, a check, or no code of the key)
    kTooFar,     // an answer the clock discipline refused: an hour or more off
    kNotSet,     // an answer taken, but the PC clock was not set
    kCorrected,  // an answer taken, and the PC clock set by it
    kNoAnswer,   // the wait for an answer ran out
    kIgnored,    // an answer nobody asked for, or not from the server
  };
  Kind kind = Kind::kIgnored;
  ClientRole role = ClientRole::kNetwork;
  // When: now for a request or a wait, a reply's arrival, and for kCorrected
  // the time the clock was set to; in the program's local time.
  LocalTimeRecord at;
  ReplyFault fault = ReplyFault::kNone;  // kRefused
  NtpPacket reply;                       // kRefused: the reply's header
  ExchangeTimes times;                   // of a reply that was checked
  int holdTicks = 0;                     // kHeld: left of the hold; kRefused "RATE": given
  int32_t key = 0;                       // kNoKey
  bool unauthenticSeen = false;          // kNoAnswer: only replies without the key's code came
  std::string what, from;                // kIgnored: the answer ("NTP応答", "Quor Ok", ...) and its sender
};

// What the SNTP client works with but does not own.
struct SntpClientDeps {
  const Settings& settings;
  ServiceClock time;
  UdpEndpoint& udp;
  ClockDiscipline& discipline;  // the only way to the PC clock
  // Hears every report.
  std::function<void(const ClientReport&)> report;
  // Random bits for the request's transmit timestamp; empty: a generator
  // seeded from the system's entropy.
  std::function<uint32_t()> random;
};

// The PC as an SNTP client of `ServerIpAddr`, one exchange at a time: the
// request, the judgement of the reply, the clock correction it gives, and
// what the server's kisses ask of the client. It serves whichever connection
// there is: a network connection (NetworkSession), which keeps the PC clock
// by it, or a receiver connection's test dialog; it outlives the
// connections, so a server's kisses can outlast a connection that is made
// again by itself.
class SntpClient {
 public:
  // Ticks of 100 ms a request is awaited before it is given up.
  static constexpr int kReplyWaitTicks = 50;
  // The transmit timestamp's bits below 2^-12 s (the precision this program
  // claims at best) are random, so a forger cannot guess the origin an
  // answer must echo; the client keeps its own send time at full precision.
  static constexpr uint32_t kRandomFractionMask = 0x000FFFFF;

  explicit SntpClient(const SntpClientDeps& deps);
  SntpClient(const SntpClient&) = delete;
  SntpClient& operator=(const SntpClient&) = delete;

  NtpSchedule schedule;

  // A connection begins: nothing awaited is left, a failed lookup is logged
  // again, and the server's kisses no longer hold unless `keepKisses` (a
  // network connection made again by itself after a silent server).
  void NewConnection(bool keepKisses = false);

  // Sends a request to the server (port 123); the time it leaves is taken
  // from `source`. kSendByButton for "同期" and "ｻｰﾊﾞと同期". Not sent (false)
  // while a "RATE" kiss holds the client back, or after a "DENY" or "RSTR"
  // (reported for a button's request), or without the key it is to be
  // signed with (always reported).
  bool SendSntpRequest(ClientRole role, TimeSource source, int tag);

  // A Mode 4 packet. Only an answer to the awaited request is judged: from
  // the address and port 123 it went to, echoing its transmit timestamp;
  // anything else is ignored. An answer ends the wait whether or not it is
  // taken; one refused by the checks never reaches the clock. To a keyed
  // request, a reply not signed with its key is no answer: it is told
  // (kUnauthentic) and the wait goes on.
  enum class ReplyOutcome {
    kIgnored, kUnauthentic, kRejected, kRateKiss, kDenyKiss, kRefused, kCorrected, kNotSet
  };
  ReplyOutcome OnReply(const ReceivedReply& reply, ClientRole role);

  // Once per tick while connected: counts the wait for a reply. True when
  // the wait ran out this tick (then it is over and has been reported).
  bool TickReplyWait(ClientRole role);
  // Once per tick in every connected state: counts down a "RATE" hold.
  // True on the tick the hold ends.
  bool TickHold() { return holdTicks_ > 0 && --holdTicks_ == 0; }
  // The tick of a receiver connection: both of the above.
  void TickReceiver() {
    TickHold();
    TickReplyWait(ClientRole::kReceiver);
  }

  // Forgets an awaited request (disconnecting).
  void Cancel() { replyWait_.Stop(); }

  // The shared keys (none: null). With `ServerKey` not 0 each request is
  // signed with that key, and a reply whose code does not pass under it is
  // refused; without the key in the table no request is sent.
  void UseKeys(const NtpKeyTable* keys) { keys_ = keys; }

  bool Held() const { return holdTicks_ > 0; }
  bool Denied() const { return denied_; }

  bool SntpReplyAwaited() const { return replyWait_.Running(); }
  // A reply to the last request came that was not signed with its key.
  bool UnauthenticSeen() const { return unauthenticSeen_; }
  uint32_t RequestSentCount = 0;

  // A host lookup for a periodic request failed: true the first time in a
  // connection, when it is to be logged.
  bool FirstLookupFailure() { return !std::exchange(lookupFailureTold_, true); }
  // What became of the network connection's requests, for the status
  // report: the outcome of the last answer (none yet in this connection:
  // nullopt), and whether the last request went unanswered.
  std::optional<ReplyOutcome> LastAnswer() const { return lastAnswer_; }
  bool LastRequestUnanswered() const { return unanswered_; }
  // Reports an answer that nobody asked for, or that did not come from the
  // server: `what` names it ("Quor Ok", ...).
  void Ignored(const std::string& what, const std::string& from);

 private:
  ReplyOutcome Judge(const ReceivedReply& reply, ClientRole role);
  // The user connects again: the server's kisses no longer hold.
  void ForgetKisses();
  ReplyOutcome ApplySntpReply(const ReceivedReply& reply, const ExchangeTimes& times, ClientRole role);
  ReplyOutcome Refuse(ReplyFault fault, const ReceivedReply& reply, const ExchangeTimes& times,
                      ClientRole role, const LocalTimeRecord& arrival);
  // A report of `kind` with what the client holds now.
  ClientReport ReportOf(ClientReport::Kind kind, ClientRole role, const LocalTimeRecord& at) const;
  void Report(ClientReport::Kind kind, ClientRole role, const LocalTimeRecord& at,
              const ExchangeTimes& times = {});
  void Tell(const ClientReport& report);

  SntpClientDeps d_;
  double requestTime_ = 0;        // T1, as taken
  uint8_t requestTransmit_[8] = {};
  std::string requestHost_;
  bool requestByButton_ = false;  // "同期" or "ｻｰﾊﾞと同期" asked: the answer sets the clock
  TickWait replyWait_{kReplyWaitTicks};
  int holdTicks_ = 0;  // left of a "RATE" hold
  BackOff rateBackOff_;  // how long the next "RATE" kiss holds the client back
  bool denied_ = false;
  const NtpKeyTable* keys_ = nullptr;
  const NtpKey* requestKey_ = nullptr;  // the key the awaited request was signed with
  bool unauthenticSeen_ = false;        // a reply to it came that was not signed with that key
  bool lookupFailureTold_ = false;
  std::optional<ReplyOutcome> lastAnswer_;
  bool unanswered_ = false;
};
