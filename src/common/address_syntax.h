#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/ip_address.h"

// A dotted IPv4 address in the form the endpoint reports senders in
// ("%d.%d.%d.%d"); nullopt for anything else, such as a host name.
std::optional<std::string> CanonicalIpv4(const std::string& text);

// Whether `text` names a server in the usual syntax: a dotted IPv4 address,
// an IPv6 address (with a "%zone" for a link-local one), or a host name of labels made of letters, digits and hyphens (1 to 63
// characters each, no hyphen at either end), joined by dots, with at most
// one final dot, `maxLength` characters at most in all. A name whose last
// label is all digits is a mistyped address, not a host name.
bool IsServerAddress(const std::string& text, size_t maxLength);

// An address prefix of an allow list: the first `bits` bits of `network`.
struct AddressPrefix {
  IpAddress network;
  int bits = 0;
};

// One "address" or "address/bits" entry; nullopt when it is none.
std::optional<AddressPrefix> ParseAddressPrefix(const std::string& entry);

// The entries of an allow list, separated by blanks or commas. Entries that
// are not prefixes are left out and named in `bad`.
std::vector<AddressPrefix> ParseAllowList(const std::string& text, std::vector<std::string>* bad);

// Whether an allow list's text holds only good entries (the settings dialog's check).
bool IsAllowListText(const std::string& text);
