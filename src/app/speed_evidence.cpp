#include "app/speed_evidence.h"

#include <cctype>

#include "link/sentence_buffer.h"
#include "timekeeping/sentence_dispatcher.h"

namespace {

constexpr int kSecondsPerDay = 86400;

bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Sentence { kNone, kChecked, kPlain };

// "$NAME,...*hh" (or "$$NAME,...*hh") with a name of 3 to 10 capitals or
// digits (a capital first) and a checksum the dispatcher accepts: checked. The
// same without "*hh", whole up to its CR LF and printable throughout: plain
// (the program reads such sentences too). A wrong checksum is neither.
Sentence CheckSentence(std::string_view s) {
  if (s.size() > 1 && s[1] == '$') s.remove_prefix(1);  // "$$GNRMC": the name after both
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos || comma < 4 || comma > 11) return Sentence::kNone;
  if (s[1] < 'A' || s[1] > 'Z') return Sentence::kNone;
  for (size_t i = 1; i < comma; ++i) {
    if (!IsNameChar(s[i])) return Sentence::kNone;
  }
  const size_t star = s.find('*', comma);
  if (star == std::string_view::npos) {
    if (s.size() < comma + 3 || s.substr(s.size() - 2) != "\r\n") return Sentence::kNone;
    for (size_t i = comma; i < s.size() - 2; ++i) {
      if (s[i] < 0x20 || s[i] > 0x7E) return Sentence::kNone;
    }
    return Sentence::kPlain;
  }
  // "*hh" present: the dispatcher's own check decides.
  if (star + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[star + 1])) ||
      !std::isxdigit(static_cast<unsigned char>(s[star + 2]))) {
    return Sentence::kNone;
  }
  return NmeaChecksumAcceptable(s) ? Sentence::kChecked : Sentence::kNone;
}

// Two digits at `at` below `limit`; -1 otherwise.
int TwoDigits(std::string_view s, size_t at, int limit) {
  if (at + 2 > s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1])) return -1;
  const int v = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return v < limit ? v : -1;
}

// The second of the day of "#1108,v,hh:mm:ss," (v 0 or 1); -1 when the
// record is no such time mark or its time cannot be.
int TimeMarkSecond(std::string_view r) {
  constexpr std::string_view kMark = "#1108,";
  if (r.substr(0, kMark.size()) != kMark || r.size() < 17) return -1;
  if ((r[6] != '0' && r[6] != '1') || r[7] != ',' || r[10] != ':' || r[13] != ':') return -1;
  const int h = TwoDigits(r, 8, 24), m = TwoDigits(r, 11, 60), s = TwoDigits(r, 14, 61);
  if (h < 0 || m < 0 || s < 0 || r[16] != ',') return -1;
  return h * 3600 + m * 60 + (s == 60 ? 59 : s);
}

}  // namespace

bool SpeedEvidence::Take(std::string_view text) {
  size_t start = text.find_first_of(kRecordStarts);
  while (start != std::string_view::npos && start < text.size()) {
    const size_t end = RecordEnd(text, start);
    if (TakeRecord(text.substr(start, end - start))) return true;
    start = end < text.size() ? end : std::string_view::npos;
  }
  return false;
}

bool SpeedEvidence::TakeRecord(std::string_view record) {
  if (record[0] == '$') {
    switch (CheckSentence(record)) {
      case Sentence::kChecked: return true;
      case Sentence::kPlain: return ++plainSentences_ >= 2;
      case Sentence::kNone: return false;
    }
  }
  if (record[0] != '#') return false;  // '=' lines are no sentences
  const int second = TimeMarkSecond(record);
  if (second < 0) return false;
  const bool follows = lastMark_ && (*lastMark_ + 1) % kSecondsPerDay == second;
  lastMark_ = second;
  return follows;
}
