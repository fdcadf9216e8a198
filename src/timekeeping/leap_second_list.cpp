/*
 * Reads a leap-second list into ascending TAI-UTC changes with an expiry, and tells whether a
 * given UTC day ends with a leap second. ParseLeapSecondList takes the "#@", "#$" and "#h" lines,
 * skips other comments, checks each data line against the one before, and gathers the digits that
 * the "#h" hash covers. Sha1Words and HashWords turn the computed digest and the written hash into
 * five 32-bit words each, so the two compare as vectors.
 */
#include "timekeeping/leap_second_list.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/text_format.h"
#include "common/text_words.h"

namespace {

constexpr int64_t kDay = 86400;

// A number of at most 12 decimal digits (NTP seconds need 10).
std::optional<int64_t> Decimal(std::string_view word) {
  // Twelve digits stay below 10^12, so the running value cannot overflow int64_t.
  if (word.empty() || word.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The SHA-1 of the list's data, as its "#h" line gives it: five 32-bit words.
std::optional<std::vector<uint32_t>> Sha1Words(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Only a 20-byte digest is accepted, which yields exactly five words.
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr) != 1 || size != 20) {
    return std::nullopt;
  }
  std::vector<uint32_t> words;
  for (unsigned i = 0; i < size; i += 4) {
    // Bytes are packed most significant first, matching how the hex words are written.
    words.push_back((uint32_t{digest[i]} << 24) | (uint32_t{digest[i + 1]} << 16) |
                    (uint32_t{digest[i + 2]} << 8) | digest[i + 3]);
  }
  return words;
}

// The words of a "#h" line read as hexadecimal numbers (leading zeros may be
// left out).
std::optional<std::vector<uint32_t>> HashWords(const std::vector<std::string_view>& words) {
  std::vector<uint32_t> values;
  for (const std::string_view w : words) {
    // More than eight hex digits would overflow 32 bits, so such a word is refused.
    if (w.empty() || w.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (const char c : w) {
      const int digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(digit);
    }
    values.push_back(v);
  }
  return values;
}

}  // namespace

std::optional<LeapSecondList> ParseLeapSecondList(std::string_view text, std::string& fault) {
  LeapSecondList list;
  std::optional<int64_t> expires;
  std::optional<std::vector<uint32_t>> hash;
  // Concatenated in the order the hash is computed over: update time, expiry, then each data
  // line's two numbers.
  std::string updated, expiry, data;  // the hashed digits
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const auto wrong = [&] {
      fault = StrPrintf("%d行目が読めません", lineNumber);
      return std::nullopt;
    };
    // "#@" and "#$" must carry exactly one decimal number; "#h" is parsed whatever its order among
    // the lines.
    if (line.size() >= 2 && line[0] == '#' && (line[1] == '@' || line[1] == '$' || line[1] == 'h')) {
      const std::vector<std::string_view> words = Words(line.substr(2));
      if (line[1] == 'h') {
        hash = HashWords(words);
        if (!hash || hash->size() != 5) return wrong();
        continue;
      }
      if (words.size() != 1 || !Decimal(words[0])) return wrong();
      if (line[1] == '@') {
        expires = Decimal(words[0]);
        expiry = words[0];
      } else {
        updated = words[0];
      }
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    // A trailing '#' comment on a data line is cut off before splitting it into words.
    const std::vector<std::string_view> words = Words(line.substr(0, line.find('#')));
    if (words.empty()) continue;
    if (words.size() != 2) return wrong();
    const std::optional<int64_t> at = Decimal(words[0]);
    const std::optional<int64_t> offset = Decimal(words[1]);
    // The bound of 1000 keeps the cast to int below in range, and `at` must fall on a whole day.
    if (!at || !offset || *at % kDay != 0 || *offset > 1000) return wrong();
    if (!list.changes.empty()) {
      const LeapSecondList::Change& last = list.changes.back();
      // Each change must come later than the one before and move TAI-UTC by exactly one second,
      // either way.
      if (*at <= last.at || std::llabs(*offset - last.taiMinusUtc) != 1) {
        fault = StrPrintf("%d行目がその前の行に続きません", lineNumber);
        return std::nullopt;
      }
    }
    list.changes.push_back({*at, static_cast<int>(*offset)});
    data.append(words[0]).append(words[1]);
  }
  if (list.changes.empty()) {
    fault = "うるう秒の行がありません";
    return std::nullopt;
  }
  if (!expires) {
    fault = "期限(#@)がありません";
    return std::nullopt;
  }
  // Without a "#h" line no hash check is made.
  if (hash && Sha1Words(updated + expiry + data) != hash) {
    fault = "ハッシュ(#h)が内容と合いません";
    return std::nullopt;
  }
  list.expires = *expires;
  return list;
}

int LeapAtEndOfDay(const LeapSecondList& list, double ntp) {
  // For ntp = 2 * 86400 + 100, floor gives day 2, so the day ends at 3 * 86400 = 259200.
  const int64_t midnight = (static_cast<int64_t>(std::floor(ntp / kDay)) + 1) * kDay;
  // The search starts at the second entry because the step needs the value before it.
  for (size_t i = 1; i < list.changes.size(); ++i) {
    if (list.changes[i].at == midnight) {
      return list.changes[i].taiMinusUtc - list.changes[i - 1].taiMinusUtc;
    }
  }
  return 0;
}
