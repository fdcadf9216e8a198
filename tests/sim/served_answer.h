#pragma once
// One SNTP request from a LAN client to the simulated program, answered at
// once: what the answer claims of its time, and how far that time is from
// the true one.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/time_arithmetic.h"
#include "net/ntp_packet.h"
#include "sim/sim_world.h"

struct ServedAnswer {
  bool answered = false;
  int stratum = -1;
  int leap = -1;
  std::string referenceId;
  double rootDelay = 0, rootDispersion = 0;  // seconds
  double transmit = 0;                       // the answer's time (NTP seconds)
  // A time source is claimed: synchronised, at a stratum of a source.
  bool Claimed() const { return answered && leap != 3 && stratum >= 1 && stratum <= 15; }
  // How far the answer may be from the true time by its own claim.
  double Bound() const { return rootDelay / 2 + rootDispersion; }
};

inline double ShortFormatSeconds(const uint8_t* b) {
  const uint32_t v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return v / 65536.0;
}

// (Set the setting `LogRequests` to 0 first where the log is read: each
// request is a line of the log window's last 256.)
inline ServedAnswer AskServer(SimWorld& w) {
  std::vector<uint8_t> request(48, 0);
  request[0] = 0x23;  // LI 0, VN 4, client
  const size_t before = w.fake.udp.sent.size();
  w.app.OnDatagram(MakeDatagram(request, "192.168.1.50", 123));
  ServedAnswer a;
  if (w.fake.udp.sent.size() == before) return a;
  const std::vector<uint8_t>& bytes = w.fake.udp.sent.back().bytes;
  const std::optional<NtpPacket> reply = NtpPacket::Parse(bytes.data(), bytes.size());
  if (!reply) return a;
  a.answered = true;
  a.stratum = reply->Stratum;
  a.leap = reply->LeapIndicator;
  a.referenceId.assign(reinterpret_cast<const char*>(reply->ReferenceId),
                       strnlen(reinterpret_cast<const char*>(reply->ReferenceId), 4));
  a.rootDelay = ShortFormatSeconds(reply->RootDelay);
  a.rootDispersion = ShortFormatSeconds(reply->RootDispersion);
  a.transmit = NtpTimestampDecode(reply->Transmit, w.Now());
  return a;
}
