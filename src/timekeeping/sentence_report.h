#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// What one sentence (or line decoded from a binary frame) said, and nothing
// more: its decoder fills what it read, and the time keeping decides what it
// means for the second. Texts point into the received text and are read
// before it is emptied. A text that is missing from the sentence is not set,
// so it leaves what was shown before.
struct SentenceReport {
  enum class Kind : uint8_t { kGga, kRmc, kGns, kZda, kGll, kTps, kSsd, kGrmm, kBin1000, kBin1108 };
  using Text = std::optional<std::string_view>;

  Kind kind = Kind::kGga;
  // The NMEA talker ("GP", "GN", ...); empty for other sentences.
  std::string_view talker;

  // The time label: the time of the fix the sentence describes (UTC), with
  // its fraction of a second. A leap second is second 60.
  bool hasTime = false;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;

  // A date (UTC) that goes with this sentence's own time label.
  bool hasDate = false;
  int year = 0, month = 0, day = 0;

  // A fix sentence: it tells whether its time is a time fix (`fix`). Only
  // fix sentences start a second.
  bool fixSentence = false;
  bool fix = false;

  // The texts shown in the main window.
  Text latitude, latitudeHemisphere, longitude, longitudeHemisphere;
  Text status;      // GGA's quality digit, RMC's status letter, GNS's mode letters
  Text satellites;
  Text antenna, antennaUnit, geoid, geoidUnit;
  Text ppsStatus;   // the GT-77 time sentence's 1PPS status, or a time mark's status
  // A map datum told by name (shown as it is), or by code.
  Text datumName;
  bool hasDatumCode = false;
  int datumCode = 0;
  // A binary receiver's datum field ("0", "178", ...).
  Text binaryDatum;
};
