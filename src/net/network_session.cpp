/*
 * Runs one network-mode connection. It sends SNTP requests on the schedule or on demand; with the
 * own protocol it first opens the connection by a handshake and watches that the server answers.
 * Tick drives the waits and the periodic request, and the On methods take answers already routed
 * here. The SNTP client outlives the session, so the constructor resets it and the destructor
 * cancels any awaited reply.
 */
#include "net/network_session.h"

#include <utility>

#include "common/text_format.h"
#include "net/ntp_packet.h"
#include "net/position_answer.h"

NetworkSession::NetworkSession(const NetworkSessionDeps& deps, bool again) : d_(deps) {
  d_.client.NewConnection(again);
  if (!OwnProtocol()) {
    d_.status.ShowStatus(d_.settings.NtpIntv != 0 ? "NTPｻｰﾊﾞに接続中"
                                                  : "NTPｻｰﾊﾞに接続中、「同期」ボタンで接続先に合わせる");
    return;
  }
  answerWait_.Start();
  handshakePending_ = true;
  d_.status.ShowStatus("ネットワーク接続の準備中");
  SendText("Quor Conn", kSendByButton);
}

NetworkSession::~NetworkSession() { d_.client.Cancel(); }

void NetworkSession::AskNow(int tag) {
  if (handshakePending_) {
    // Requests asked for before the handshake is answered wait here, and only the latest tag is
    // kept.
    askWhenOpen_ = tag;
    return;
  }
  SendSntpRequest(tag);
}

void NetworkSession::SendSntpRequest(int tag) {
  SntpClient& c = d_.client;
  const bool sent = c.SendSntpRequest(ClientRole::kNetwork, TimeSource::kPcClock, tag);
  // When a kiss holds the request back, it is remembered and Tick sends it once the hold ends; a
  // request refused for any other reason is not retried.
  askAfterHold_ = !sent && c.Held();
  // With the own protocol each sent request starts the answer wait, so a silent server drops the
  // connection.
  if (sent && OwnProtocol()) answerWait_.Start();
}

NetworkSession::TickResult NetworkSession::Tick() {
  SntpClient& c = d_.client;
  c.TickHold();
  // While the own-protocol wait runs, no SNTP reply wait is ticked and no request is sent.
  if (answerWait_.Running()) return answerWait_.Count() ? TickResult::kTimedOut : TickResult::kRunning;
  if (c.SntpReplyAwaited()) {
    c.TickReplyWait(ClientRole::kNetwork);
    return TickResult::kRunning;
  }
  const LocalTimeRecord t = d_.clock.GetLocalTime();
  d_.view.ShowPcTime(Hms(t.Hour, t.Minute, t.Second));
  // A request the server's "RATE" held back goes out once the hold is over.
  if (c.schedule.Due(t.Minute, t.Second, d_.settings.NtpIntv) || (askAfterHold_ && !c.Held())) {
    SendSntpRequest(kSendPeriodic);
  }
  return TickResult::kRunning;
}

void NetworkSession::OnSntpReply(const ReceivedReply& reply) {
  const SntpClient::ReplyOutcome outcome = d_.client.OnReply(reply, ClientRole::kNetwork);
  // A reply that is no answer does not show the server is there.
  if (outcome == SntpClient::ReplyOutcome::kIgnored || outcome == SntpClient::ReplyOutcome::kUnauthentic) {
    return;
  }
  // Answered, taken or not: the server is there.
  answerWait_.Stop();
  // A RATE kiss both answers the request and holds the next one; Tick sends that one when the hold
  // ends.
  if (outcome == SntpClient::ReplyOutcome::kRateKiss) askAfterHold_ = true;
}

void NetworkSession::OnConnectAnswer(const std::string& from) {
  // A stray or late "Quor Ok", or one from another host, is logged as ignored.
  if (!handshakePending_ || !FromServer(d_.settings.ServerIpAddr, from)) {
    d_.client.Ignored("Quor Ok", from);
    return;
  }
  handshakePending_ = false;
  answerWait_.Stop();
  d_.status.ShowStatus(d_.settings.NtpIntv != 0 ? "ネットワーク接続中"
                                                : "ネットワーク接続中、「同期」ボタンで接続先に合わせる");
  d_.log.LogWithPcTime("Quor接続開始");
  // The tag is cleared as it is taken, so the deferred request goes out once.
  if (askWhenOpen_ != 0) SendSntpRequest(std::exchange(askWhenOpen_, 0));
}

void NetworkSession::AskPosition() {
  if (!OwnProtocol()) return;
  answerWait_.Start();
  positionPending_ = true;
  SendText("Quor Pos", kSendByButton);
}

void NetworkSession::OnPositionAnswer(const std::string& word, const std::string& from) {
  if (!positionPending_ || !FromServer(d_.settings.ServerIpAddr, from)) {
    d_.client.Ignored("Quor =", from);
    return;
  }
  positionPending_ = false;
  answerWait_.Stop();
  if (NoPositionInAnswer(word)) {
    d_.status.ShowStatus("接続先の位置情報が取得できません！！");
    return;
  }
  d_.view.ShowPosition(ShowPositionAnswer(word, d_.codec));
  d_.status.ShowStatus("接続先の位置情報を表示中");
}

void NetworkSession::SendText(const char* text, int tag) {
  const std::string s(text);
  d_.udp.Send(d_.settings.ServerIpAddr, kNtpPort, reinterpret_cast<const uint8_t*>(s.data()),
              s.size(), tag);
}
