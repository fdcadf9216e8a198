#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A receiver capture cut into the pieces a receiver sends one after the
// other: NMEA sentences, binary packets, and anything else in its place.
enum class RecordKind {
  kSentence,  // '$' (or "$$") up to its LF, or up to the next '$' or binary byte
  kUbx,       // B5 62 class id length16LE payload ck_a ck_b, checksum valid
  kJupiter,   // FF 81 with a valid header checksum, and its data words
  kOther,     // bytes that are none of these, passed on as they are
};

struct CaptureRecord {
  RecordKind kind = RecordKind::kOther;
  std::string bytes;
  uint32_t packetId = 0;  // UBX class << 8 | id; Jupiter message id
};

// The receiver's bytes of a capture file: what follows its leading '#'
// comment lines.
std::string_view CaptureBody(std::string_view file);

// The records of `body`, in order; joined they give `body` again.
std::vector<CaptureRecord> SplitCapture(std::string_view body);

enum class ChecksumKind { kGood, kBad, kNone };

// What a sentence says about itself.
struct SentenceFacts {
  std::string_view name;    // the first field after the '$'s: "GPGGA", "PFEC"
  std::string_view body;    // from the name to before '*' or the line end
  ChecksumKind checksum = ChecksumKind::kNone;
  // The time label in nanoseconds of the UTC day, for the sentences that
  // begin a receiver's cycle (GGA, RMC, GNS and ZDA field 1, GLL field 5,
  // any talker) when the field holds hhmmss[.fff]; none otherwise.
  std::optional<int64_t> label;
  // A cycle-beginning sentence whose time field is empty or unreadable (a
  // receiver without a fix).
  bool timeless = false;
};

// `sentence` is a kSentence record.
SentenceFacts ReadSentence(std::string_view sentence);

// The three letters after a standard talker ("GGA" of "GPGGA"); empty for
// proprietary sentences ('P...') and names of another length.
std::string_view SentenceType(std::string_view name);

// Field `index` of a sentence body (0: the name); empty when there is none.
std::string_view BodyField(std::string_view body, size_t index);

// hhmmss[.f...] (1 to 9 decimals) as nanoseconds of the day; none for any
// other text or an hour, minute or second out of range.
std::optional<int64_t> ParseTimeOfDay(std::string_view field);

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char c);

}  // namespace sim
