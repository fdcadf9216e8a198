// Who may ask what, under arbitrary settings and senders. The input is
// cut at its first two zero bytes: the allow list `NtpAllow`, then a
// sender's address; the first byte picks `LanAccess` and the PC's own
// networks. Checks: addresses and prefixes read back as written; an allow
// list is good text exactly when nothing in it was left out; SNTP is
// answered exactly when the list is unset or one of its prefixes holds the
// sender (worked out here bit by bit); the own protocol answers loopback
// unless no one may ask, and no one when no one may.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/ip_address.h"
#include "net/access_rules.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "access rules: %s\n", what);
  std::abort();
}

bool Bit(const IpAddress& a, int i) { return (a.bytes[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1; }

bool Holds(const AddressPrefix& p, const IpAddress& a) {
  if (p.network.v6 != a.v6) return false;
  for (int i = 0; i < p.bits; ++i) {
    if (Bit(p.network, i) != Bit(a, i)) return false;
  }
  return true;
}

// Formatting and reading again gives the same address.
void CheckAddress(const std::string& text) {
  const std::optional<IpAddress> a = ParseIpAddress(text);
  if (!a) return;
  const std::string formatted = FormatIpAddress(*a);
  const std::optional<IpAddress> again = ParseIpAddress(formatted);
  Require(again && *again == *a, "an address that does not read back as written");
  Require(CanonicalAddress(text) == formatted, "two usual texts of one address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = rest.find('\0');
  const std::string allow(rest.substr(0, cut));
  const std::string from(cut == std::string_view::npos ? "" : rest.substr(cut + 1, rest.find('\0', cut + 1) - cut - 1));
  const int lanAccess = data[0] % 3;
  std::vector<OwnAddress> own = {{"127.0.0.1", 8, true}, {"203.0.113.5", data[0] >> 3, false}};
  if (data[0] & 4) own.push_back({"2001:db8:5::1", 64, false});

  CheckAddress(from);
  std::vector<std::string> bad;
  const std::vector<AddressPrefix> list = ParseAllowList(allow, &bad);
  Require(IsAllowListText(allow) == bad.empty(), "good text and left-out entries disagree");
  for (const AddressPrefix& p : list) {
    Require(p.bits >= 0 && p.bits <= p.network.Bits(), "a prefix longer than its address");
    Require(p.network.zone.empty(), "a prefix with a zone");
    const std::optional<AddressPrefix> again =
        ParseAddressPrefix(FormatIpAddress(p.network) + "/" + std::to_string(p.bits));
    Require(again && again->network == p.network && again->bits == p.bits, "a prefix that does not read back");
  }

  AccessRules rules;
  rules.Configure(lanAccess, allow, own);
  Require(rules.BadEntries() == bad, "the left-out entries differ");
  const std::optional<IpAddress> a = ParseIpAddress(from);
  bool listed = false;
  for (const AddressPrefix& p : list) listed = listed || (a && Holds(p, *a));
  const bool listSet = !list.empty() || !bad.empty();
  Require(rules.NtpMayAsk(from) == (!listSet || listed), "SNTP answered against the allow list");
  if (lanAccess == 2) Require(!rules.LanMayAsk(from), "the own protocol answered with no one allowed");
  if (lanAccess == 1) Require(rules.LanMayAsk(from), "the own protocol refused with everyone allowed");
  if (lanAccess == 0 && a && IsLoopback(*a)) Require(rules.LanMayAsk(from), "loopback refused");
  if (lanAccess == 0 && !a) Require(!rules.LanMayAsk(from), "a sender that is no address answered");
  return 0;
}
