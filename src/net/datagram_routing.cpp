/*
 * Sorts each received datagram into NTP packet handling or one of the own LAN protocol's messages.
 * It hands NTP packets to the server and passes any reply the server returns on to the network
 * connection or to the client.
 */
#include "net/datagram_routing.h"

#include <cstring>
#include <string_view>

#include "common/text_words.h"
#include "net/ntp_packet.h"

namespace {

bool BeginsWithQuor(const UdpDatagram& d) {
  return d.size >= 4 && std::memcmp(d.data, "Quor", 4) == 0;
}

}  // namespace

DatagramRoute RouteOf(const UdpDatagram& d) {
  using Kind = DatagramRoute::Kind;
  if (d.size > kMaxTextDatagram || (d.size > 0 && d.data == nullptr)) return {};
  // A datagram of NTP size that begins with "Quor" is read as text instead.
  if (IsNtpPacketSize(d.size) && !BeginsWithQuor(d)) return {Kind::kNtpPacket, {}};
  // The text ends at the first zero byte, as a C string does.
  const char* bytes = reinterpret_cast<const char*>(d.data);
  const size_t length = d.size == 0 ? 0 : strnlen(bytes, d.size);
  const std::string_view text(bytes, length);
  size_t pos = 0;
  const std::string_view first = NextWord(text, pos);
  const std::string_view second = NextWord(text, pos);
  // A datagram with fewer than two words, or with either word too long, fits no route.
  if (second.empty() || first.size() > kMaxWord || second.size() > kMaxWord) return {};
  if (first != "Quor") return {};

  // Any second word starting with '=' is a position answer, and it is carried whole.
  if (second.front() == '=') return {Kind::kPositionAnswer, std::string(second)};
  if (second == "Pos") return {Kind::kPositionRequest, {}};
  if (second == "Ok") return {Kind::kConnectAnswer, {}};
  if (second == "Conn") return {Kind::kConnectRequest, {}};
  return {};
}

void DeliverNtpPacket(const UdpDatagram& datagram, SntpServer& server, SntpClient& client,
                      NetworkSession* session, TimeSource source, const ServiceClaim& claim) {
  const std::optional<ReceivedReply> reply = server.HandleNtpPacket(datagram, source, claim);
  if (!reply) return;
  if (session) {
    session->OnSntpReply(*reply);
  } else {
    client.OnReply(*reply, ClientRole::kReceiver);
  }
}
