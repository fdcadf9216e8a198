#include "timekeeping/sentence_decoders.h"

#include "timekeeping/sentence_fields.h"

namespace {

using Kind = SentenceReport::Kind;
using Field = std::optional<std::string_view>;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsWith(const Field& f, char c) { return f && !f->empty() && f->front() == c; }

// "hhmmss[.fff]": the whole seconds as sscanf's "%2d%2d%2d" reads them, and
// the digits after a point as the fraction of the second.
bool ReadLabel(const Field& f, SentenceReport& r) {
  int hour = 0, minute = 0, second = 0;
  if (!f || ScanInts(*f, "%2d%2d%2d", {&hour, &minute, &second}) != 3) return false;
  double fraction = 0;
  const size_t point = f->find('.');
  if (point != std::string_view::npos) {
    double scale = 0.1;
    for (size_t i = point + 1; i < f->size() && IsDigit((*f)[i]) && scale > 1e-10; ++i, scale /= 10) {
      fraction += ((*f)[i] - '0') * scale;
    }
  }
  r.hasTime = true;
  r.hour = hour;
  r.minute = minute;
  r.second = second;
  r.fraction = fraction;
  return true;
}

// A mode indicator (RMC, GLL from NMEA 2.3 on) that says the position is
// not a real fix: N not valid, E estimated (dead reckoning), M manual, S
// simulated. A missing indicator says nothing against the fix.
bool ModeDeniesFix(const Field& mode) {
  if (!mode || mode->empty()) return false;
  const char m = mode->front();
  return m == 'N' || m == 'E' || m == 'M' || m == 'S';
}

void Position(const SentenceFields& f, size_t first, SentenceReport& r) {
  r.latitude = f.Field(first);
  r.latitudeHemisphere = f.Field(first + 1);
  r.longitude = f.Field(first + 2);
  r.longitudeHemisphere = f.Field(first + 3);
}

// GGA: time, position, quality, satellites, heights. Qualities 1 (GPS),
// 2 (differential), 3 (PPS), 4 (RTK fixed) and 5 (RTK float) are fixes;
// 0, 6 (dead reckoning), 7 (manual) and 8 (simulator) are not.
void DecodeGga(const SentenceFields& f, SentenceReport& r) {
  ReadLabel(f.Field(1), r);
  Position(f, 2, r);
  r.status = f.Field(6);
  r.fixSentence = true;
  r.fix = r.status && !r.status->empty() && r.status->front() >= '1' && r.status->front() <= '5';
  r.satellites = f.Field(7);
  r.antenna = f.Field(9);
  r.antennaUnit = f.Field(10);
  r.geoid = f.Field(11);
  r.geoidUnit = f.Field(12);
}

// RMC: time, status, position, date ("ddmmyy"), mode indicator.
void DecodeRmc(const SentenceFields& f, SentenceReport& r) {
  ReadLabel(f.Field(1), r);
  r.status = f.Field(2);
  Position(f, 3, r);
  int day = 0, month = 0, year = 0;
  const Field date = f.Field(9);
  if (date && ScanInts(*date, "%2d%2d%2d", {&day, &month, &year}) == 3) {
    r.hasDate = true;
    r.year = 2000 + year;
    r.month = month;
    r.day = day;
  }
  r.fixSentence = true;
  r.fix = StartsWith(r.status, 'A') && !ModeDeniesFix(f.FieldOrLast(12));
}

// GNS: time, position, one mode letter per constellation; a fix when any
// of them is A (autonomous), D (differential), P (precise), R (RTK fixed)
// or F (RTK float).
void DecodeGns(const SentenceFields& f, SentenceReport& r) {
  ReadLabel(f.Field(1), r);
  Position(f, 2, r);
  r.status = f.FieldOrLast(6);
  r.fixSentence = true;
  r.fix = false;
  if (r.status) {
    for (const char m : *r.status) r.fix = r.fix || m == 'A' || m == 'D' || m == 'P' || m == 'R' || m == 'F';
  }
  r.satellites = f.Field(7);
  r.antenna = f.Field(9);
  r.geoid = f.Field(10);
}

// ZDA: time and a date with a four-digit year. No fix status: it never
// starts a second, and its date goes with its own time.
void DecodeZda(const SentenceFields& f, SentenceReport& r) {
  ReadLabel(f.Field(1), r);
  int day = 0, month = 0, year = 0;
  const Field d = f.Field(2), m = f.Field(3), y = f.Field(4);
  if (d && m && y && ScanInts(*d, "%d", {&day}) == 1 && ScanInts(*m, "%d", {&month}) == 1 &&
      ScanInts(*y, "%d", {&year}) == 1) {
    r.hasDate = true;
    r.year = year;
    r.month = month;
    r.day = day;
  }
}

// GLL: its time only marks where a cycle's sentences begin.
void DecodeGll(const SentenceFields& f, SentenceReport& r) { ReadLabel(f.Field(5), r); }

void DecodeTps(const SentenceFields& f, SentenceReport& r) {  // field 1 is the sub-name
  r.ppsStatus = f.Field(3);
  r.fix = StartsWith(r.ppsStatus, '3');
}

// The last "Gnnn" code of the sentence names the datum.
void DecodeSsd(const SentenceFields& f, SentenceReport& r) {
  for (size_t n = 2; n <= f.Count(); ++n) {
    const std::string_view code = *f.Field(n);
    if (code.empty() || code.front() != 'G') continue;
    r.datumName = code;
    r.hasDatumCode = ScanInts(code.substr(1), "%d", {&r.datumCode}) == 1;
  }
}

void DecodeBin1000(const SentenceFields& f, SentenceReport& r) {
  r.status = f.Field(1);
  r.satellites = f.Field(2);
  r.latitude = f.Field(3);
  r.longitude = f.Field(4);
  r.antenna = f.Field(5);
  r.geoid = f.Field(6);
  r.binaryDatum = f.Field(7);
  int year = 0, month = 0, day = 0;
  const Field date = f.Field(8);
  if (date && ScanInts(*date, "%d/%d/%d", {&year, &month, &day}) == 3) {
    r.hasDate = true;
    r.year = year;
    r.month = month;
    r.day = day;
  }
}

// The time mark: "hh:mm:ss" of the coming pulse, and its status.
void DecodeBin1108(const SentenceFields& f, SentenceReport& r) {
  r.ppsStatus = f.Field(1);
  int hour = 0, minute = 0, second = 0;
  const Field time = f.Field(2);
  if (time && ScanInts(*time, "%d:%d:%d", {&hour, &minute, &second}) == 3) {
    r.hasTime = true;
    r.hour = hour;
    r.minute = minute;
    r.second = second;
  }
  r.fixSentence = true;
  r.fix = StartsWith(r.ppsStatus, '1');
}

struct Entry {
  std::string_view name;  // an NMEA type ("GGA"), or a whole name ("$PFEC,GPtps", "#1108")
  size_t minFields;
  Kind kind;
  void (*decode)(const SentenceFields&, SentenceReport&);
};

constexpr Entry kNmea[] = {
    {"GGA", 6, Kind::kGga, DecodeGga},
    {"RMC", 9, Kind::kRmc, DecodeRmc},
    {"GNS", 5, Kind::kGns, DecodeGns},
    {"ZDA", 4, Kind::kZda, DecodeZda},
    {"GLL", 5, Kind::kGll, DecodeGll},
};

constexpr Entry kOwn[] = {
    {"$PFEC,GPtps", 2, Kind::kTps, DecodeTps},
    {"$PFEC,GPssd", 1, Kind::kSsd, DecodeSsd},
    {"#1000", 0, Kind::kBin1000, DecodeBin1000},
    {"#1108", 0, Kind::kBin1108, DecodeBin1108},
};

std::optional<SentenceReport> Decode(const Entry& e, std::string_view body) {
  const SentenceFields f(body);
  if (f.Count() < e.minFields) return std::nullopt;
  SentenceReport r;
  r.kind = e.kind;
  e.decode(f, r);
  return r;
}

}  // namespace

std::string_view NormalisedName(std::string_view name) {
  if (name.size() > 2 && name[0] == '$' && name[1] == '$') name.remove_prefix(1);
  return name;
}

std::string_view NmeaType(std::string_view name) {
  name = NormalisedName(name);
  if (name.size() != 6 || name[0] != '$') return {};
  for (size_t i = 1; i < 6; ++i) {
    if (!IsUpper(name[i])) return {};
  }
  if (name[1] == 'P') return {};  // proprietary
  return name.substr(3);
}

std::optional<SentenceReport> DecodeSentence(std::string_view name, std::string_view body) {
  name = NormalisedName(name);
  if (name == "$PGRMM") {
    // The datum's name, up to the checksum (or the line end without one).
    SentenceReport r;
    r.kind = Kind::kGrmm;
    r.datumName = body.substr(0, body.find_first_of("*\r\n"));
    return r;
  }
  if (name == "$PFEC") {
    const std::string_view sub = body.substr(0, 5);
    for (const Entry& e : kOwn) {
      if (e.name.size() == 11 && e.name.substr(6) == sub) return Decode(e, body);
    }
    return std::nullopt;
  }
  for (const Entry& e : kOwn) {
    if (e.name == name) return Decode(e, body);
  }
  const std::string_view type = NmeaType(name);
  for (const Entry& e : kNmea) {
    if (type.empty() || e.name != type) continue;
    std::optional<SentenceReport> r = Decode(e, body);
    if (r) r->talker = name.substr(1, 2);
    return r;
  }
  return std::nullopt;
}
