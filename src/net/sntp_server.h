#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/access_rules.h"
#include "net/answer_rate_limit.h"
#include "net/client_tally.h"
#include "net/ntp_auth.h"
#include "net/ntp_packet.h"
#include "net/service_claim.h"
#include "net/service_time.h"
#include "platform/udp_endpoint.h"

// What the server has answered since it started.
struct SntpServerCounts {
  uint64_t served = 0;         // requests answered with the time
  uint64_t authenticated = 0;  // of those, answered under a key
  uint64_t cryptoNaks = 0;     // requests whose code did not pass
  uint64_t refused = 0;        // requests from sources `NtpAllow` leaves out
  uint64_t rateLimited = 0;    // requests over the limit (kissed or dropped)
};

// A received NTP packet the server has dealt with (answered or not), for the
// program to log; a request refused by the access rules or the limit, and a
// datagram that is no packet, are not told.
struct NtpPacketSeen {
  NtpPacket packet;      // its header
  bool request = false;  // a client's request: Mode 3, or NTPv1 without a mode
  std::string fromAddress;
  double arrivalNtp = 0;  // the service time at its arrival
  double pcNow = 0;       // the PC clock when it was dealt with
};

// What the SNTP server works with but does not own.
struct SntpServerDeps {
  ServiceClock time;
  UdpEndpoint& udp;
  const AccessRules& access;  // who may ask (`NtpAllow`)
  // Hears of every packet dealt with.
  std::function<void(const NtpPacketSeen&)> seen;
};

// Answers every SNTP request that reaches the endpoint, in every state of the
// program, and does the handling common to all received NTP packets.
class SntpServer {
 public:
  // Answers per source address, enough for a router that hides many
  // clients behind one address; per prefix, enough for a whole /24 of
  // clients starting at once. A reply is as large as its request, so no
  // budget for larger answers. Over a limit a source gets a RATE kiss, at
  // most one a second for each bucket. Loopback is not limited.
  static constexpr AnswerRateLimit::Limits kLimits{32, 128, 512, 1024, 4096};

  explicit SntpServer(const SntpServerDeps& deps) : d_(deps) {}

  // A datagram that waited longer than this in the socket is not answered:
  // its client has given up on it, and its receive time would be uncertain.
  static constexpr double kMaxQueuedSeconds = 1.0;

  // One received NTP packet: answers a request (Mode 3, or an NTPv1
  // request, which has no mode; versions 1 to 4, answered with the
  // request's version) with what `claim` says of the time, tells that it was
  // seen, and hands back a reply (Mode 4) for the client. Extension fields
  // are stepped over and the answer has none; a packet whose fields do not
  // add up is dropped.
  std::optional<ReceivedReply> HandleNtpPacket(const UdpDatagram& datagram, TimeSource source,
                                               const ServiceClaim& claim);

  // The PC clock was set at `count`: a request that waited across the
  // setting is not answered, as its receive time is on the other side.
  void NoteClockStep(uint32_t count) {
    stepped_ = true;
    stepCount_ = count;
  }

  // The shared keys requests may be signed with (none: null). A request
  // with a code that passes gets a reply signed with the same key; one
  // whose code does not pass, or names a key not held, gets a crypto-NAK;
  // one without a code is answered without one.
  void UseKeys(const NtpKeyTable* keys) { keys_ = keys; }

  const SntpServerCounts& Counts() const { return counts_; }
  // Distinct clients answered, by the PC clock.
  const ClientTally& Clients() const { return clients_; }

 private:
  void SendSntpReply(const NtpPacket& request, const UdpDatagram& datagram,
                     const ServiceClaim& claim, const ServiceInstant& now, double waited,
                     const RequestAuthCheck& auth);
  // Whether a request that waited `waited` seconds before `now` may be answered.
  bool Answerable(const NtpPacket& request, const ServiceInstant& now, double waited) const;
  // Whether a request from the datagram's source is answered; sends the
  // RATE kiss when the limit says so. Counts what it decides.
  bool Admit(const NtpPacket& request, const UdpDatagram& datagram, double pcNow);
  void SendRateKiss(const NtpPacket& request, const UdpDatagram& datagram);

  SntpServerDeps d_;
  AnswerRateLimit answers_{kLimits};
  bool stepped_ = false;
  uint32_t stepCount_ = 0;
  const NtpKeyTable* keys_ = nullptr;
  SntpServerCounts counts_;
  ClientTally clients_;
};
