#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The 48-byte NTP packet (SNTP, RFC 4330); multi-byte fields big-endian.
// Longer datagrams carry extension fields and an authenticator after it
// (ntp_extension_fields.h, ntp_auth.h), which this header type does not hold.
// The root distance (root delay / 2 + root dispersion, seconds) from which a
// time is not taken from a server, nor claimed to this program's clients
// (RFC 5905's MAXDIST): it bounds how far the time may be from the truth.
inline constexpr double kMaxRootDistance = 1.5;

// The one UDP port of every role: the SNTP server and client and the own LAN
// protocol, on both ends.
inline constexpr uint16_t kNtpPort = 123;

struct NtpPacket {
  static constexpr size_t kSize = 48;
  static constexpr int kModeClient = 3;
  static constexpr int kModeServer = 4;
  static constexpr int kLeapUnsynchronised = 3;
  // A server that keeps time only by its own clock.
  static constexpr uint8_t kLocalClockStratum = 10;
  static constexpr char kLocalClockId[4] = {'L', 'O', 'C', 'L'};

  int LeapIndicator = 0;  // 0..3
  int Version = 4;        // 0..7
  int Mode = 0;           // 0..7
  uint8_t Stratum = 0;
  uint8_t Poll = 0;
  int8_t Precision = 0;   // power of two, seconds
  uint8_t RootDelay[4] = {};
  uint8_t RootDispersion[4] = {};
  uint8_t ReferenceId[4] = {};
  uint8_t Reference[8] = {};
  uint8_t Originate[8] = {};
  uint8_t Receive[8] = {};
  uint8_t Transmit[8] = {};

  // Reads the first 48 bytes; nullopt when there are fewer.
  static std::optional<NtpPacket> Parse(const uint8_t* data, size_t size);
  std::array<uint8_t, kSize> Bytes() const;
};

// The datagram sizes that are NTP packets: the header alone, with a key id
// only (a crypto-NAK), or with extension fields or a code after it (16
// bytes or more, in words of 4 bytes).
bool IsNtpPacketSize(size_t size);

// A server reply (Mode 4) as received, for the SNTP client to judge.
struct ReceivedReply {
  NtpPacket packet;
  std::string fromAddress;
  double arrivalNtp = 0;    // the service time at its arrival
  uint32_t arrivalCount = 0;
  double waitedSeconds = 0;  // how long it waited before arrivalCount was read
  uint16_t fromPort = 0;
  // The datagram whole (header and authenticator), for the client to check
  // the code of a keyed reply.
  std::vector<uint8_t> datagram;
};
