#pragma once
#include <string>
#include <vector>

#include "common/status_sink.h"
#include "common/tick_wait.h"
#include "net/sntp_client.h"
#include "platform/text_codec.h"

// What a network connection shows in the main window besides the status
// bar, told as it happens; the composition root puts it into the controls.
class NetworkView {
 public:
  virtual ~NetworkView() = default;
  // The PC's time of day, "hh:mm:ss", while no answer is awaited.
  virtual void ShowPcTime(const std::string& hms) = 0;
  // The fields of a position answer, in the answer's order (at most eight;
  // the controls of fields the answer did not carry keep their texts).
  virtual void ShowPosition(const std::vector<std::string>& fields) = 0;
};

// What a network connection works with but does not own.
struct NetworkSessionDeps {
  const Settings& settings;
  SntpClient& client;  // the SNTP client, which outlives the connection
  UdpEndpoint& udp;
  LogSink& log;
  PcClock& clock;
  TextCodec& codec;
  StatusSink& status;
  NetworkView& view;
};

// One connection of the network mode (the port setting "ﾈｯﾄﾜｰｸ"): the PC as
// a time client of `ServerIpAddr`, by SNTP alone (`LanOpt` 1) or opened with
// the own LAN protocol's handshake (`LanOpt` 0). Connecting creates it,
// disconnecting destroys it: nothing awaited survives the connection.
class NetworkSession {
 public:
  // Ticks of 100 ms an own-protocol answer is awaited before the connection
  // is given up.
  static constexpr int kAnswerWaitTicks = 50;

  // SNTP is ready at once; the own protocol sends its handshake first. The
  // user's connection forgets the server's kisses; connecting `again` by
  // itself after a silent server keeps them.
  NetworkSession(const NetworkSessionDeps& deps, bool again);
  ~NetworkSession();
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  // The own protocol's handshake has been answered (always so with SNTP).
  bool Opened() const { return !handshakePending_; }
  bool OwnProtocol() const { return d_.settings.LanOpt == 0; }
  // An own-protocol answer is awaited (the handshake, a position, or the
  // answer to an SNTP request, which shows the server is there).
  bool AnswerAwaited() const { return answerWait_.Running(); }

  // Asks the server as soon as it can: now, or once the handshake is
  // answered.
  void AskNow(int tag);
  // Asks the server now (kSendByButton for "同期").
  void SendSntpRequest(int tag);

  // kTimedOut: the own-protocol server stayed silent, and the connection is
  // to be dropped.
  enum class TickResult { kRunning, kTimedOut };
  TickResult Tick();

  // "ﾓﾆﾀｰ": asks the own-protocol server for its position.
  void AskPosition();

  // Received answers, already routed.
  void OnSntpReply(const ReceivedReply& reply);
  void OnConnectAnswer(const std::string& from);
  void OnPositionAnswer(const std::string& word, const std::string& from);

 private:
  void SendText(const char* text, int tag);

  NetworkSessionDeps d_;
  TickWait answerWait_{kAnswerWaitTicks};
  bool handshakePending_ = false;
  int askWhenOpen_ = 0;        // the tag of a request to send once opened; 0: none
  bool askAfterHold_ = false;  // a request was wanted while a "RATE" kiss held it back
  bool positionPending_ = false;
};

// Network mode after a silent own-protocol server dropped the connection: it
// connects again by itself, first after 5 seconds, then after twice the wait
// before, up to the request interval. The user's "接続(&G)" / "切断(&G)" or a
// settings change stops it.
class Reconnection {
 public:
  // The connection was just dropped: the wait until connecting again, in
  // ticks of 100 ms.
  int Later(int32_t ntpIntv) {
    ticks_ = backOff_.Next(ntpIntv);
    return ticks_;
  }
  // The offline tick: true when the wait is over, and it is time to connect.
  bool Tick() { return ticks_ > 0 && --ticks_ == 0; }
  // No connecting again, and the next wait starts from the first.
  void Stop() {
    ticks_ = 0;
    backOff_.Reset();
  }
  // The server answered the handshake: the next wait starts from the first.
  void NoteOpened() { backOff_.Reset(); }

 private:
  BackOff backOff_;
  int ticks_ = 0;  // left until connecting again; 0: none pending
};
