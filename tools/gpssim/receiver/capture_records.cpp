/*
 * Splits a capture into records and reads the facts of NMEA sentences. CaptureBody first drops
 * leading '#' lines. At each position SplitCapture tries a '$' sentence first, then a whole UBX
 * packet with a good checksum, then a whole Jupiter frame with a valid header; any other byte
 * joins a run of kOther bytes. ReadSentence takes a sentence's body, judges its checksum and, for
 * GGA, RMC, GNS, ZDA and GLL, turns the time field into nanoseconds of the day.
 */
#include "receiver/capture_records.h"

#include "link/jupiter_frame.h"
#include "receiver/nmea_text.h"

namespace sim {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a complete UBX packet with a valid checksum at `p`, else 0.
size_t UbxLength(std::string_view bytes, size_t p) {
  // The caller keeps p below size, so the subtraction cannot wrap; 8 bytes are the two sync bytes,
  // class, id, two length bytes and two checksum bytes.
  if (bytes.size() - p < 8) return 0;
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[p + i]); };
  if (at(0) != 0xB5 || at(1) != 0x62) return 0;
  // Little-endian payload length; a payload of 16 makes a 24-byte packet.
  const size_t payload = at(4) | static_cast<size_t>(at(5)) << 8;
  const size_t length = 8 + payload;
  if (bytes.size() - p < length) return 0;
  uint8_t a = 0, b = 0;
  // Two running 8-bit sums over class, id, length and payload, compared with the two bytes after
  // the payload.
  for (size_t i = 2; i < 6 + payload; ++i) {
    a = static_cast<uint8_t>(a + at(i));
    b = static_cast<uint8_t>(b + a);
  }
  return a == at(6 + payload) && b == at(7 + payload) ? length : 0;
}

// Length of a complete Jupiter frame with a valid header at `p`, else 0.
size_t JupiterLength(std::string_view bytes, size_t p) {
  if (bytes.size() - p < kJupiterHeaderSize) return 0;
  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data() + p);
  if (header[0] != kJupiterSyncByte0 || header[1] != kJupiterSyncByte1) return 0;
  if (!JupiterHeaderValid(header)) return 0;
  const size_t length = JupiterFrameLength(JupiterDataWordCount(header));
  // A frame cut off at the end of the capture gives 0, so its bytes fall to kOther.
  return bytes.size() - p < length ? 0 : length;
}

// End of the sentence that begins at `p` (a '$'): after its LF, or before
// the next '$' that follows its leading ones, or before a byte that no
// sentence holds (binary data: a '$' among it starts no sentence that would
// swallow a packet), or the end of the bytes.
size_t SentenceEnd(std::string_view bytes, size_t p) {
  // A run of leading '$' is skipped, so "$$GPGGA..." is one sentence; CR and tab may sit inside a
  // sentence.
  size_t i = p;
  while (i < bytes.size() && bytes[i] == '$') ++i;
  for (; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') return i + 1;
    if (c == '$' || (c < 0x20 && c != '\r' && c != '\t') || c >= 0x7F) return i;
  }
  return bytes.size();
}

}  // namespace

std::string_view CaptureBody(std::string_view file) {
  size_t start = 0;
  // Only comment lines at the very start are removed; one without a final LF takes the rest of the
  // file.
  while (start < file.size() && file[start] == '#') {
    const size_t end = file.find('\n', start);
    start = end == std::string_view::npos ? file.size() : end + 1;
  }
  return file.substr(start);
}

std::vector<CaptureRecord> SplitCapture(std::string_view body) {
  std::vector<CaptureRecord> records;
  // Runs of unrecognised bytes merge into one kOther record until a record of another kind comes
  // between.
  const auto other = [&](char c) {
    if (records.empty() || records.back().kind != RecordKind::kOther) records.push_back({});
    records.back().bytes += c;
  };
  size_t p = 0;
  while (p < body.size()) {
    // SentenceEnd always moves past the '$', and every other branch consumes at least one byte, so
    // the loop always advances.
    if (body[p] == '$') {
      const size_t end = SentenceEnd(body, p);
      records.push_back({RecordKind::kSentence, std::string(body.substr(p, end - p)), 0});
      p = end;
    } else if (const size_t ubx = UbxLength(body, p)) {
      // Class in the high byte and id in the low one, e.g. class 0x01 and id 0x07 give 0x0107.
      const uint32_t id = static_cast<uint8_t>(body[p + 2]) << 8 | static_cast<uint8_t>(body[p + 3]);
      records.push_back({RecordKind::kUbx, std::string(body.substr(p, ubx)), id});
      p += ubx;
    } else if (const size_t jupiter = JupiterLength(body, p)) {
      const auto* frame = reinterpret_cast<const uint8_t*>(body.data() + p);
      records.push_back({RecordKind::kJupiter, std::string(body.substr(p, jupiter)),
                         JupiterMessageId(frame)});
      p += jupiter;
    } else {
      other(body[p++]);
    }
  }
  return records;
}

std::string_view SentenceType(std::string_view name) {
  // "GPGGA" and "GNRMC" give "GGA" and "RMC"; a name starting with 'P' or not five characters long
  // gives an empty view.
  if (name.size() != 5 || name[0] == 'P') return {};
  return name.substr(2);
}

// Fields are counted by commas: in "GPGGA,123519,4807" index 1 is "123519". A field past the last
// comma is empty, and the last field runs to the end.
std::string_view BodyField(std::string_view body, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    const size_t comma = body.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  return body.substr(start, body.find(',', start) - start);
}

// "123519.25" gives 45319 s plus 250000000 ns. A second of 60, a lone '.' or more than nine
// fraction digits is refused.
std::optional<int64_t> ParseTimeOfDay(std::string_view field) {
  if (field.size() < 6) return std::nullopt;
  for (size_t i = 0; i < 6; ++i)
    if (!IsDigit(field[i])) return std::nullopt;
  const auto two = [&](size_t i) { return (field[i] - '0') * 10 + (field[i + 1] - '0'); };
  const int hour = two(0), minute = two(2), second = two(4);
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  int64_t nanos = 0;
  if (field.size() > 6) {
    const std::string_view fraction = field.substr(7);
    if (field[6] != '.' || fraction.empty() || fraction.size() > 9) return std::nullopt;
    int64_t scale = kNanosPerSecond;
    for (char c : fraction) {
      if (!IsDigit(c)) return std::nullopt;
      scale /= 10;
      nanos += (c - '0') * scale;
    }
  }
  return (hour * 3600 + minute * 60 + second) * kNanosPerSecond + nanos;
}

// Returns -1 for any character that is not a hex digit.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

SentenceFacts ReadSentence(std::string_view sentence) {
  SentenceFacts f;
  size_t start = 0;
  while (start < sentence.size() && sentence[start] == '$') ++start;
  const size_t end = sentence.find_first_of("*\r\n", start);
  f.body = sentence.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  f.name = BodyField(f.body, 0);
  // Without '*' the checksum kind keeps its default; without two hex digits `given` is -1.
  if (end != std::string_view::npos && sentence[end] == '*') {
    const bool hex = sentence.size() >= end + 3 && HexDigitValue(sentence[end + 1]) >= 0 &&
                     HexDigitValue(sentence[end + 2]) >= 0;
    const int given = hex ? HexDigitValue(sentence[end + 1]) * 16 + HexDigitValue(sentence[end + 2]) : -1;
    f.checksum = given == NmeaChecksum(f.body) ? ChecksumKind::kGood : ChecksumKind::kBad;
  }
  const std::string_view type = SentenceType(f.name);
  size_t timeField = 0;
  if (type == "GGA" || type == "RMC" || type == "GNS" || type == "ZDA") timeField = 1;
  if (type == "GLL") timeField = 5;
  // timeless marks a time-bearing type whose time field fails to parse, such as the empty field of
  // a receiver without a fix; other types keep no label and are not timeless.
  if (timeField != 0) {
    f.label = ParseTimeOfDay(BodyField(f.body, timeField));
    f.timeless = !f.label;
  }
  return f;
}

}  // namespace sim
