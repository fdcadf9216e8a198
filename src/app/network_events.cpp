// The datagrams of port 123, routed to the time server, the network client
// and the own LAN protocol; the time they serve.
#include "app/app.h"

#include <algorithm>

#include "common/ip_address.h"
#include "common/text_format.h"
#include "net/datagram_routing.h"

TimeSource App::ServiceSource() const {
  const ReceiverSession* session = Receiver();
  if (!session) return TimeSource::kPcClock;
  // A receiver without usable time (no fix, or silent) is served as the
  // local clock it leaves behind, not as GPS time; so is the PC clock until
  // a check has found it on the receiver's time (or a step put it there).
  const ReceiverTimeState& time = session->time;
  // Nor is one whose time the clock discipline refused at its last check,
  // and an edge serves only a time it accepted.
  const ClockState& clock = discipline.State();
  if (!time.TimeUsable() || clock.sourceRefused) return TimeSource::kPcClock;
  if (time.TakenEdgeFresh() && clock.sourceAccepted) return TimeSource::kReceiverPps;
  return discipline.ClockOnReference() ? TimeSource::kReceiver : TimeSource::kPcClock;
}

ServiceClaim App::ServiceClaimNow() const {
  ClaimFacts f;
  f.source = ServiceSource();
  const ClockState& state = discipline.State();
  f.clock = &state;
  const double now = platform.clock.ReadNtpSeconds();
  f.now = now;
  f.sinceReference = std::max(0.0, now - state.referenceTime);
  f.serveLocalClock = settings.ServeLocalClock == 1;
  f.leapPending = leapSeconds.AtEndOfDay(now);
  if (const ReceiverSession* session = Receiver()) {
    f.sinceEdge = counterScale.SecondsSince(servedReference.Count());
    f.edgeTime = servedReference.Time();
    f.leapLabelled = session->time.pps.LeapSecondLabelled;
    f.leapAfterEdge = session->time.pps.LeapSecond;
  }
  // Network mode: the server's time counts for its interval (an hour when
  // asked only by hand), with a minute's grace for the schedule.
  const double interval = settings.NtpIntv > 0 ? settings.NtpIntv * 60.0 : 3600.0;
  f.serverFresh = Network() != nullptr && state.onReference &&
                  state.source == ClockSource::kServer && f.sinceReference <= interval + 60;
  return ClaimFor(f);
}

std::vector<std::string> App::OwnServerAddresses() const {
  std::vector<std::string> addresses;
  for (const OwnAddress& a : ownAddresses) {
    if (!a.loopback) addresses.push_back(a.address);
  }
  return addresses;
}

bool App::IsOwnServerAddress(const std::string& server) const {
  if (server == OwnIpAddress) return true;
  const std::optional<std::string> address = CanonicalAddress(server);
  if (!address) return false;
  for (const std::string& own : OwnServerAddresses()) {
    if (CanonicalAddress(own) == address) return true;
  }
  return false;
}

// Each datagram is read once and handed to the end of port 123 it is for.
void App::OnDatagram(const UdpDatagram& datagram) {
  using Kind = DatagramRoute::Kind;
  const DatagramRoute route = RouteOf(datagram);
  const std::string& from = datagram.fromAddress;
  switch (route.kind) {
    case Kind::kNone:
      return;
    case Kind::kNtpPacket:
      // A request right after a resume comes before any tick.
      LookForTimeJump();
      DeliverNtpPacket(datagram, server, client, Network(), ServiceSource(), ServiceClaimNow());
      return;
    case Kind::kPositionAnswer:
      if (NetworkSession* n = Network()) {
        n->OnPositionAnswer(route.word, from);
      } else {
        client.Ignored("Quor =", from);
      }
      return;
    case Kind::kPositionRequest:
      lanServer.OnPositionRequest(from, ShownPosition());
      return;
    case Kind::kConnectAnswer:
      if (NetworkSession* n = Network()) {
        n->OnConnectAnswer(from);
      } else {
        client.Ignored("Quor Ok", from);
      }
      return;
    case Kind::kConnectRequest:
      lanServer.OnConnectRequest(from);
      return;
  }
}

// The server's name could not be looked up for a send: network mode goes
// offline; a receiver connection stays, only its request is given up. A
// button's send is answered with a message box, a periodic one is logged
// once a connection.
void App::OnHostLookupFailed(const std::string& host, int tag) {
  const bool byButton = tag == kSendByButton;
  const bool logIt = !byButton && client.FirstLookupFailure();
  if (Network()) {
    DropNetworkConnection("オフライン、ＰＣの時刻を表示中");
  } else {
    client.Cancel();
  }
  if (byButton) {
    platform.messageBoxes.Show(StrPrintf("接続先 %s が見つかりません!!", host.c_str()));
  } else if (logIt) {
    LogWithPcTime(StrPrintf("接続先 %s が見つかりません", host.c_str()));
  }
}

std::optional<PositionFields> App::ShownPosition() const {
  if (!Receiver()) return std::nullopt;
  PositionFields fields;
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = view.*kPositionControls[i];
  return fields;
}
