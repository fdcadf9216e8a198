/*
 * Splits a sentence body into comma-ended fields held as views into that body, reads integers from
 * text with a small sscanf-like scanner, and copies texts within a byte budget. SentenceFields
 * keeps the stretch after the last comma apart, cut at '*', CR or LF, so Field never returns it
 * and FieldOrLast reaches it only as number Count() + 1. The views are valid only while the body's
 * text lives.
 */
#include "timekeeping/sentence_fields.h"

#include <climits>

#include "common/text_words.h"

SentenceFields::SentenceFields(std::string_view body) {
  size_t start = 0;
  for (size_t comma = body.find(','); comma != std::string_view::npos;
       comma = body.find(',', start)) {
    fields_.push_back(body.substr(start, comma - start));
    start = comma + 1;
  }
  // For "a,b,c*4F" the fields are "a" and "b", and this stretch becomes "c".
  last_ = body.substr(start);
  last_ = last_.substr(0, last_.find_first_of("*\r\n"));
}

std::optional<std::string_view> SentenceFields::FieldOrLast(size_t n) const {
  // This also answers for an empty stretch: "a," gives an empty field 2.
  if (n == fields_.size() + 1) return last_;
  return Field(n);
}

std::optional<std::string_view> SentenceFields::Field(size_t n) const {
  if (n == 0 || n > fields_.size()) return std::nullopt;
  return fields_[n - 1];
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ScanInts(std::string_view text, const char* format, std::initializer_list<int*> targets) {
  const size_t n = text.size();
  size_t i = 0;
  int assigned = 0;
  auto target = targets.begin();
  for (const char* f = format; *f != '\0';) {
    if (IsBlank(*f)) {
      while (IsBlank(*f)) ++f;
      while (i < n && IsBlank(text[i])) ++i;
      continue;
    }
    if (*f != '%') {
      if (i >= n || text[i] != *f) return assigned;
      ++i;
      ++f;
      continue;
    }
    ++f;
    size_t width = 0;
    while (IsDigit(*f)) width = width * 10 + static_cast<size_t>(*f++ - '0');
    if (*f != 'd' || target == targets.end()) return assigned;
    ++f;
    while (i < n && IsBlank(text[i])) ++i;
    // The width bounds the sign and digits together: "%2d%2d" on "123456" reads 12, then 34.
    const size_t limit = width != 0 && width < n - i ? i + width : n;
    size_t j = i;
    bool negative = false;
    if (j < limit && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    const size_t digitsStart = j;
    long long value = 0;
    while (j < limit && IsDigit(text[j])) {
      // Once the value passes INT_MAX it stops growing, so the long long cannot overflow; the
      // remaining digits are still consumed, and the value is clamped below.
      if (value <= static_cast<long long>(INT_MAX)) value = value * 10 + (text[j] - '0');
      ++j;
    }
    // A sign with no digits after it stops the scan without using up a target.
    if (j == digitsStart) return assigned;
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    **target++ = static_cast<int>(value);
    ++assigned;
    i = j;
  }
  return assigned;
}

void CopyText(std::string& target, std::string_view source, size_t room) {
  target.clear();
  AppendText(target, source, room);
}

void AppendText(std::string& target, std::string_view source, size_t room) {
  // A full target is left as it is, which also keeps room - size from wrapping below.
  if (target.size() >= room) return;
  size_t take = source.size();
  // With target "ab", room 4 and source "xé" (bytes x, C3, A9), take is 2 at first and lands on
  // A9, so it backs off to 1 and only "x" is appended.
  if (take > room - target.size()) {
    take = room - target.size();
    // Do not end inside a UTF-8 sequence: back off over its continuation bytes
    // and its lead byte.
    if ((static_cast<unsigned char>(source[take]) & 0xC0) == 0x80) {
      while (take > 0 && (static_cast<unsigned char>(source[take]) & 0xC0) == 0x80) --take;
    }
  }
  target.append(source.substr(0, take));
}
