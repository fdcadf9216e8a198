/*
 * Steps over extension fields after the 48-byte header until the bytes left have a size an
 * authenticator may take. It reports where that authenticator begins and how many fields came
 * before. A length that does not fit leaves wellFormed false.
 */
#include "net/ntp_extension_fields.h"

#include "net/ntp_packet.h"

namespace {
constexpr size_t kMinFieldBytes = 16;
constexpr size_t kKeyIdOnly = 4, kShortCode = 4 + 16, kLongCode = 4 + 20, kWholeSha256 = 4 + 32;
}  // namespace

NtpTrailer ParseNtpTrailer(const uint8_t* data, size_t size) {
  NtpTrailer t;
  if (data == nullptr || size < NtpPacket::kSize) return t;
  size_t at = NtpPacket::kSize;
  while (true) {
    const size_t left = size - at;
    if (left == 0 || left == kKeyIdOnly || left == kShortCode || left == kLongCode ||
        (left == kWholeSha256 && at == NtpPacket::kSize)) {
      t.wellFormed = true;
      t.authenticatorAt = at;
      return t;
    }
    if (left < kMinFieldBytes) return t;
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < kMinFieldBytes || length % 4 != 0 || length > left) return t;
    at += length;
    ++t.extensionFields;
  }
}
