#pragma once
#include <cstddef>
#include <cstdint>

// What follows the 48-byte NTP header: extension fields (RFC 7822), each a
// 16-bit type, a 16-bit length (16 or more, a multiple of 4, the field
// whole) and its value, then an optional authenticator (a key id and a
// code). No extension field is used here: one of any type is stepped over,
// as RFC 7822 asks of a field not known.
//
// The two are told apart by what is left: 4 bytes are a key id alone (a
// crypto-NAK), 20 or 24 a key id with a 16- or 20-byte code, and 36 right
// after the header a key id with a whole SHA256 code; anything else is
// extension fields. So a last extension field of 20 or 24 bytes without an
// authenticator is taken for one, as other implementations take it.
struct NtpTrailer {
  bool wellFormed = false;   // false: lengths that do not add up; not a packet
  size_t extensionFields = 0;
  size_t authenticatorAt = 0;  // where the authenticator begins; the size when none
};

NtpTrailer ParseNtpTrailer(const uint8_t* data, size_t size);
