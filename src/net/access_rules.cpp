/*
 * Decides which sources may ask the own LAN protocol and SNTP. Configure turns the settings into a
 * LAN mode, a parsed SNTP allow list and the PC's own networks. LanMayAsk and NtpMayAsk then test
 * a source against these, so they see settings only as of the last Configure.
 */
#include "net/access_rules.h"

namespace {

bool In(const IpAddress& a, const char* network, int bits) {
  // The network text is parsed on each call; text that does not parse matches nothing.
  const std::optional<IpAddress> n = ParseIpAddress(network);
  return n && InPrefix(a, *n, bits);
}

}  // namespace

bool IsLoopback(const IpAddress& a) { return a.v6 ? In(a, "::1", 128) : In(a, "127.0.0.0", 8); }

bool IsLocalSource(const IpAddress& a, const std::vector<AddressPrefix>& ownNetworks) {
  static const struct {
    const char* network;
    int bits;
  } kLocal[] = {{"127.0.0.0", 8},   {"10.0.0.0", 8},    {"172.16.0.0", 12}, {"192.168.0.0", 16},
                {"169.254.0.0", 16}, {"100.64.0.0", 10}, {"::1", 128},       {"fe80::", 10},
                {"fc00::", 7}};
  for (const auto& range : kLocal) {
    if (In(a, range.network, range.bits)) return true;
  }
  for (const AddressPrefix& own : ownNetworks) {
    if (InPrefix(a, own.network, own.bits)) return true;
  }
  return false;
}

void AccessRules::Configure(int32_t lanAccess, const std::string& ntpAllow,
                            const std::vector<OwnAddress>& own) {
  // Any value but 1 or 2 falls back to kLocal, so both 0 and 7 give kLocal.
  lan_ = lanAccess == 1 ? LanAccess::kEveryone : lanAccess == 2 ? LanAccess::kNoOne : LanAccess::kLocal;
  bad_.clear();
  ntpAllow_ = ParseAllowList(ntpAllow, &bad_);
  // Bad entries count as a set list, so a list of only bad entries lets no source in.
  ntpListSet_ = !ntpAllow_.empty() || !bad_.empty();
  ownNetworks_.clear();
  for (const OwnAddress& a : own) {
    // A mask the system did not give would make a network of everyone.
    if (a.prefixBits <= 0) continue;
    if (const std::optional<IpAddress> address = ParseIpAddress(a.address)) {
      ownNetworks_.push_back({*address, a.prefixBits});
    }
  }
}

bool AccessRules::LanMayAsk(const std::string& from) const {
  if (lan_ == LanAccess::kEveryone) return true;
  if (lan_ == LanAccess::kNoOne) return false;
  const std::optional<IpAddress> a = ParseIpAddress(from);
  // A source that does not parse as an address is refused.
  return a && IsLocalSource(*a, ownNetworks_);
}

bool AccessRules::NtpMayAsk(const std::string& from) const {
  if (!ntpListSet_) return true;
  const std::optional<IpAddress> a = ParseIpAddress(from);
  if (!a) return false;
  for (const AddressPrefix& p : ntpAllow_) {
    if (InPrefix(*a, p.network, p.bits)) return true;
  }
  return false;
}
