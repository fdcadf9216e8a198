#pragma once
#include <cstddef>
#include <string>

#include "net/network_session.h"
#include "net/service_claim.h"
#include "net/sntp_client.h"
#include "net/sntp_server.h"
#include "platform/udp_endpoint.h"

// The longest datagram taken; longer ones are dropped unread.
constexpr size_t kMaxTextDatagram = 1024;
// The longest word of a text datagram; a datagram with a longer first or
// second word is dropped rather than cut, so a cut word never passes for a
// shorter valid one.
constexpr size_t kMaxWord = 127;

// Where a received datagram goes: the NTP packet handling, or one of the four
// messages of the own LAN protocol ("Quor <word>").
struct DatagramRoute {
  enum class Kind {
    kNone,            // fits no route: dropped without a message
    kNtpPacket,       // of an NTP packet's size (IsNtpPacketSize), not beginning with "Quor"
    kPositionAnswer,  // "Quor =...": `word` is the second word (raw bytes, CP932)
    kPositionRequest, // "Quor Pos"
    kConnectAnswer,   // "Quor Ok"
    kConnectRequest,  // "Quor Conn"
  };
  Kind kind = Kind::kNone;
  std::string word;
};

// Reads where one received datagram goes. The text is read as far as its
// first zero byte and split into white-space separated words; only the first
// two count, the first must be exactly "Quor".
DatagramRoute RouteOf(const UdpDatagram& datagram);

// An NTP packet at port 123: the server answers a request and logs the
// packet; a reply it hands back goes to the network connection when there is
// one (`session`), else to the client of a receiver connection's test dialog.
void DeliverNtpPacket(const UdpDatagram& datagram, SntpServer& server, SntpClient& client,
                      NetworkSession* session, TimeSource source, const ServiceClaim& claim);
