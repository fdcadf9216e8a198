#include "receiver/sentence_retiming.h"

#include <array>
#include <cstdio>
#include <optional>

#include "receiver/capture_records.h"
#include "receiver/nmea_text.h"
#include "receiver/utc_fields.h"

namespace sim {
namespace {

constexpr int64_t kDay = 86400;

enum class Form {
  kTime,      // hhmmss[.f...]: the instant, fraction kept
  kDdmmyy,    // RMC, PGRMF
  kDdmmyyyy,  // $PFEC,AIcmd
  kDay,       // ZDA's dd, mm and yyyy fields
  kMonth,
  kYear,
  kStamp12,   // yymmddhhmmss: date and time in one field
  kStamp14,   // yyyymmddhhmmss
};

struct TimedField {
  size_t index;
  Form form;
};

// Sentences with times and dates. `name` is the type of a standard
// sentence (any talker) or a proprietary name, `sub` its field 1 if needed.
struct TimedSentence {
  std::string_view name;
  std::string_view sub;
  std::array<TimedField, 4> fields;
  size_t count;
};

constexpr TimedSentence kTimedSentences[] = {
    {"GGA", "", {{{1, Form::kTime}}}, 1},
    {"GNS", "", {{{1, Form::kTime}}}, 1},
    {"GLL", "", {{{5, Form::kTime}}}, 1},
    {"GST", "", {{{1, Form::kTime}}}, 1},
    {"GBS", "", {{{1, Form::kTime}}}, 1},
    {"RMC", "", {{{1, Form::kTime}, {9, Form::kDdmmyy}}}, 2},
    {"ZDA", "", {{{1, Form::kTime}, {2, Form::kDay}, {3, Form::kMonth}, {4, Form::kYear}}}, 4},
    {"PSRFEPE", "", {{{1, Form::kTime}}}, 1},
    {"PGRMF", "", {{{4, Form::kTime}, {3, Form::kDdmmyy}}}, 2},
    {"PFEC", "AIcmd", {{{6, Form::kTime}, {5, Form::kDdmmyyyy}}}, 2},
    {"PFEC", "GPtps", {{{2, Form::kStamp12}}}, 1},
    {"PERDCRW", "TPS1", {{{2, Form::kStamp14}}}, 1},
};

const TimedSentence* FindTimed(std::string_view body) {
  const std::string_view name = BodyField(body, 0);
  const std::string_view type = SentenceType(name);
  for (const TimedSentence& t : kTimedSentences) {
    if (t.name.size() == 3 ? type == t.name
                           : name == t.name && (t.sub.empty() || BodyField(body, 1) == t.sub))
      return &t;
  }
  return nullptr;
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

size_t FormWidth(Form form) {
  switch (form) {
    case Form::kDdmmyy: return 6;
    case Form::kDdmmyyyy: return 8;
    case Form::kDay:
    case Form::kMonth: return 2;
    case Form::kYear: return 4;
    case Form::kStamp12: return 12;
    case Form::kStamp14: return 14;
    case Form::kTime: return 6;
  }
  return 0;
}

// Whole seconds of the day a field names, when it is in its form.
std::optional<int64_t> SecondOfDay(std::string_view field, Form form) {
  if (form == Form::kTime) {
    const std::optional<int64_t> nanos = ParseTimeOfDay(field);
    if (!nanos) return std::nullopt;
    return *nanos / 1000000000;
  }
  if (form == Form::kStamp12 || form == Form::kStamp14) {
    if (field.size() != FormWidth(form) || !AllDigits(field)) return std::nullopt;
    const std::optional<int64_t> nanos = ParseTimeOfDay(field.substr(field.size() - 6));
    if (!nanos) return std::nullopt;
    return *nanos / 1000000000;
  }
  return std::nullopt;
}

// The field written for the instant `unix` in its form; the time keeps the
// fraction written after its six digits.
std::string Written(std::string_view field, Form form, int64_t unix) {
  const UtcFields u = BreakDownUtc(unix);
  char text[32];
  switch (form) {
    case Form::kTime:
      std::snprintf(text, sizeof text, "%02d%02d%02d", u.hour, u.minute, u.second);
      return text + std::string(field.substr(6));
    case Form::kDdmmyy:
      std::snprintf(text, sizeof text, "%02d%02d%02d", u.day, u.month, u.year % 100);
      return text;
    case Form::kDdmmyyyy:
      std::snprintf(text, sizeof text, "%02d%02d%04d", u.day, u.month, u.year);
      return text;
    case Form::kDay:
      std::snprintf(text, sizeof text, "%02d", u.day);
      return text;
    case Form::kMonth:
      std::snprintf(text, sizeof text, "%02d", u.month);
      return text;
    case Form::kYear:
      std::snprintf(text, sizeof text, "%04d", u.year);
      return text;
    case Form::kStamp12:
      std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", u.year % 100, u.month, u.day,
                    u.hour, u.minute, u.second);
      return text;
    case Form::kStamp14:
      std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", u.year, u.month, u.day, u.hour,
                    u.minute, u.second);
      return text;
  }
  return std::string(field);
}

// The body with field `index` replaced.
std::string ReplaceField(std::string_view body, size_t index, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) start = body.find(',', start) + 1;
  const size_t end = body.find(',', start);
  const size_t length = end == std::string_view::npos ? body.size() - start : end - start;
  std::string out(body);
  out.replace(start, length, text);
  return out;
}

std::string RetimedBody(std::string_view body, const RetimeAnchor& anchor) {
  const TimedSentence* timed = FindTimed(body);
  if (!timed) return std::string(body);
  // The instant: from the time (or stamp) field, kept at its distance from
  // the cycle's label.
  std::optional<int64_t> instant;
  for (size_t i = 0; i < timed->count && !instant; ++i) {
    const TimedField& f = timed->fields[i];
    if (const auto second = SecondOfDay(BodyField(body, f.index), f.form)) {
      int64_t distance = (*second - anchor.labelSecond) % kDay;
      if (distance > kDay / 2) distance -= kDay;
      if (distance <= -kDay / 2) distance += kDay;
      instant = anchor.replaySecond + distance;
    }
  }
  if (!instant) return std::string(body);
  std::string out(body);
  for (size_t i = 0; i < timed->count; ++i) {
    const TimedField& f = timed->fields[i];
    const std::string_view field = BodyField(out, f.index);
    const bool inForm = f.form == Form::kTime ? ParseTimeOfDay(field).has_value()
                                              : field.size() == FormWidth(f.form) && AllDigits(field);
    if (inForm) out = ReplaceField(out, f.index, Written(field, f.form, *instant));
  }
  return out;
}

}  // namespace

std::string RetimeSentence(std::string_view sentence, const RetimeAnchor& anchor) {
  const SentenceFacts facts = ReadSentence(sentence);
  const size_t bodyStart = static_cast<size_t>(facts.body.data() - sentence.data());
  const size_t bodyEnd = bodyStart + facts.body.size();
  const std::string body = RetimedBody(facts.body, anchor);
  if (body == facts.body) return std::string(sentence);
  std::string out(sentence.substr(0, bodyStart));
  out += body;
  std::string tail(sentence.substr(bodyEnd));
  const bool hex = tail.size() >= 3 && tail[0] == '*' && HexDigitValue(tail[1]) >= 0 && HexDigitValue(tail[2]) >= 0;
  if (hex) {
    // Good: the new body's sum. Bad: off from it as the old one was.
    const int given = HexDigitValue(tail[1]) * 16 + HexDigitValue(tail[2]);
    const int spoil = facts.checksum == ChecksumKind::kGood ? 0 : given ^ NmeaChecksum(facts.body);
    const int sum = NmeaChecksum(body) ^ spoil;
    const bool lower = (tail[1] >= 'a' && tail[1] <= 'f') || (tail[2] >= 'a' && tail[2] <= 'f');
    char digits[3];
    std::snprintf(digits, sizeof digits, lower ? "%02x" : "%02X", sum);
    tail.replace(1, 2, digits);
  }
  return out + tail;
}

}  // namespace sim
