#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/ntp_extension_fields.h"
#include "net/ntp_keys.h"
#include "net/ntp_packet.h"

// The authenticator after the 48-byte header and any extension fields: a
// key id, then the code, which covers everything before it.
struct NtpAuthenticator {
  bool present = false;  // a key id was received
  size_t covered = 0;    // the bytes the code covers
  uint32_t keyId = 0;
  const uint8_t* mac = nullptr;
  size_t macSize = 0;
  // Only the key id, 0: a server's crypto-NAK ("your code did not pass").
  bool IsCryptoNak() const { return present && keyId == 0 && macSize == 0; }
};

// The authenticator of a datagram that holds an NTP packet; none when there
// is only the header and extension fields, or when what follows the header
// is not well formed (ntp_extension_fields.h).
NtpAuthenticator AuthenticatorOf(const uint8_t* data, size_t size);

// How a request's authenticator turned out.
enum class RequestAuth {
  kNone,   // no code (or key id 0): answered without one
  kValid,  // a code that passes under a known key: answered under that key
  kBad,    // a code under an unknown key, or one that does not pass: crypto-NAK
};
struct RequestAuthCheck {
  RequestAuth result = RequestAuth::kNone;
  const NtpKey* key = nullptr;  // kValid: the key
  size_t macSize = 0;           // kValid: the length the request's code had
};
RequestAuthCheck CheckRequestAuth(const NtpKeyTable* keys, const uint8_t* data, size_t size);

// The packet with the authenticator of `key` appended, its code `macSize`
// bytes long (at most the type's length); the header alone when the library
// fails.
std::vector<uint8_t> WithMac(const std::array<uint8_t, NtpPacket::kSize>& header,
                             const NtpKey& key, size_t macSize);
// The packet with a crypto-NAK appended (a key id of zero and no code).
std::vector<uint8_t> WithCryptoNak(const std::array<uint8_t, NtpPacket::kSize>& header);

// Whether a reply's code passes under `key`; a reply without one, a
// crypto-NAK or a code under another key id does not.
bool ReplyAuthentic(const NtpKey& key, const uint8_t* data, size_t size);
