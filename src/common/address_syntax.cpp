/*
 * Checks address text from the settings. IsServerAddress tries a dotted IPv4 address first, then
 * an IPv6 literal, then host name label syntax. ParseAllowList splits the text at separators and
 * passes each entry to ParseAddressPrefix. IsAllowListText accepts the text only when no entry
 * fails.
 */
#include "common/address_syntax.h"

#include "common/ip_address.h"
#include "common/text_format.h"

std::optional<std::string> CanonicalIpv4(const std::string& text) {
  const std::optional<IpAddress> address = ParseIpAddress(text);
  // Any parse marked v6 is refused, so only IPv4 reaches the formatter.
  if (!address || address->v6) return std::nullopt;
  return FormatIpAddress(*address);
}

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLabel(const std::string& label) {
  // An empty label comes from ".." or a leading dot and fails here, as does one longer than 63
  // characters.
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (char c : label) {
    if (!IsAsciiAlnum(c) && c != '-') return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == ';' || c == '\n' || c == '\r'; }

bool AllDigits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsServerAddress(const std::string& text, size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  if (CanonicalIpv4(text)) return true;
  // An IPv6 literal; its colons make it no host name.
  if (text.find(':') != std::string::npos) return ParseIpAddress(text).has_value();
  std::string name = text;
  // Only one final dot is dropped: "a.b." passes, but "a.b.." leaves an empty last label and
  // fails.
  if (name.back() == '.') name.pop_back();
  std::string label;
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!IsLabel(label)) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return !AllDigits(label);
}

std::optional<AddressPrefix> ParseAddressPrefix(const std::string& entry) {
  const size_t slash = entry.find('/');
  const std::string text = entry.substr(0, slash);
  std::optional<IpAddress> address = ParseIpAddress(text);
  if (!address) return std::nullopt;
  // A zone tells nothing of a prefix: the address is read as without one
  // (so "::ffff:10.0.0.1%eth0" is the IPv4 address a sender has, as is
  // "::ffff:10.0.0.1").
  if (!address->zone.empty()) address = ParseIpAddress(text.substr(0, text.find('%')));
  if (!address) return std::nullopt;
  // Without a slash, the prefix covers the whole address, all Bits() of it.
  AddressPrefix p{*address, address->Bits()};
  p.network.zone.clear();
  if (slash == std::string::npos) return p;
  const std::string bits = entry.substr(slash + 1);
  if (bits.empty() || bits.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : bits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // The length may not exceed the address's own width in bits.
  if (value > address->Bits()) return std::nullopt;
  p.bits = value;
  return p;
}

std::vector<AddressPrefix> ParseAllowList(const std::string& text, std::vector<std::string>* bad) {
  std::vector<AddressPrefix> list;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
    // Only trailing separators leave an empty span, and that ends the scan.
    if (pos == start) break;
    const std::string entry = text.substr(start, pos - start);
    if (const std::optional<AddressPrefix> p = ParseAddressPrefix(entry)) {
      list.push_back(*p);
    } else if (bad != nullptr) {
      bad->push_back(entry);
    }
  }
  return list;
}

bool IsAllowListText(const std::string& text) {
  std::vector<std::string> bad;
  ParseAllowList(text, &bad);
  return bad.empty();
}
