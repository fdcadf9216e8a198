// The key file reader under arbitrary text. Checks: what a file gives does
// not depend on the lines around each line (its keys are those of its lines
// read one by one, less any id given on more than one line, and its
// problems are theirs and one for each repeated id); each key has a secret
// of the allowed length (16 bytes for AES128) and is what it says when
// written out again; problems name lines in order and never hold a key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_format.h"
#include "net/ntp_keys.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "key file: %s\n", what);
  std::abort();
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (const uint8_t b : bytes) out += StrPrintf("%02X", b);
  return out;
}

// The last word of a line (what a key would be).
std::string_view LastWord(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t end = line.size();
  while (end > 0 && blank(line[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !blank(line[start - 1])) --start;
  return line.substr(start, end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const KeyFileParse parse = ParseKeyFile(text);

  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  int lastProblem = 0;
  for (const KeyFileProblem& p : parse.problems) {
    Require(p.line > lastProblem && p.line <= static_cast<int>(lines.size()), "a problem on no line, or out of order");
    lastProblem = p.line;
    Require(!p.reason.empty(), "a problem without a reason");
    const std::string_view word = LastWord(lines[static_cast<size_t>(p.line - 1)]);
    Require(word.size() < 8 || p.reason.find(word) == std::string::npos, "a problem that holds the key");
  }

  // Line by line.
  std::map<uint32_t, NtpKey> alone;
  std::map<uint32_t, int> given;
  size_t problems = 0;
  for (const std::string_view line : lines) {
    KeyFileParse one = ParseKeyFile(line);
    Require(one.keys.Size() + one.problems.size() <= 1, "one line gave more than one outcome");
    problems += one.problems.size();
    if (one.keys.Size() == 0) continue;
    // Its id: the line's first word.
    const uint32_t id = static_cast<uint32_t>(std::strtoul(std::string(line).c_str(), nullptr, 10));
    const NtpKey* key = one.keys.Find(id);
    Require(key != nullptr, "a key under another id than its line's");
    if (++given[id] == 1) alone[id] = *key;
  }
  size_t kept = 0;
  for (const auto& [id, count] : given) {
    const NtpKey* key = parse.keys.Find(id);
    if (count > 1) {
      Require(key == nullptr, "an id given twice was used");
      problems += static_cast<size_t>(count - 1);
      continue;
    }
    ++kept;
    Require(key && key->type == alone[id].type && key->secret == alone[id].secret,
            "a key that depends on the lines around it");
    Require(key->secret.size() >= kMinKeyBytes && key->secret.size() <= kMaxKeyBytes, "a secret of a length not allowed");
    Require(key->type != NtpKeyType::kAes128Cmac || key->secret.size() == 16, "an AES128 key not of 16 bytes");
    const KeyFileParse written =
        ParseKeyFile(StrPrintf("%u %s HEX:%s", id, KeyTypeName(key->type), Hex(key->secret).c_str()));
    const NtpKey* back = written.keys.Find(id);
    Require(back && back->type == key->type && back->secret == key->secret, "a key that is not what it says");
  }
  Require(parse.keys.Size() == kept, "keys that no line gives alone");
  Require(parse.problems.size() == problems, "problems that the lines alone do not have");
  return 0;
}
