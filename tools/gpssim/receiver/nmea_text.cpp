/*
 * Formats the text pieces of NMEA sentences: the XOR checksum and the "$...*hh\r\n" framing,
 * latitude and longitude as degrees and minutes with a hemisphere letter, and the time and date
 * fields. Angle serves both latitude and longitude and differs only in degree width and letters.
 */
#include "receiver/nmea_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

std::string Angle(double degrees, bool threeDigitDegrees, int minuteDecimals, char positive,
                  char negative) {
  minuteDecimals = std::clamp(minuteDecimals, 0, 9);
  int64_t scale = 1;
  for (int i = 0; i < minuteDecimals; ++i) scale *= 10;
  // Work in whole units of the last decimal so rounding carries into the
  // minutes and degrees.
  const int64_t units = std::llround(std::fabs(degrees) * 60.0 * static_cast<double>(scale));
  const int whole = static_cast<int>(units / (60 * scale));
  const int minutes = static_cast<int>(units / scale % 60);
  char text[32];
  // Only the last three digits of the degrees are kept.
  std::snprintf(text, sizeof text, threeDigitDegrees ? "%03d%02d" : "%02d%02d", whole % 1000,
                minutes);
  std::string s = text;
  if (minuteDecimals > 0) {
    // The fraction gets leading zeros: 42 with 4 decimals is ".0042".
    const std::string fraction = std::to_string(units % scale);
    s += '.' + std::string(static_cast<size_t>(minuteDecimals) - fraction.size(), '0') + fraction;
  }
  s += ',';
  // -0.0 is not below zero, so it takes the positive letter.
  s += degrees < 0 ? negative : positive;
  return s;
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  return sum;
}

std::string NmeaSentence(std::string_view body) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
  std::string s;
  s.reserve(body.size() + 6);
  s += '$';
  s += body;
  s += tail;
  return s;
}

std::string NmeaLatitude(double degrees, int minuteDecimals) {
  return Angle(degrees, false, minuteDecimals, 'N', 'S');
}

std::string NmeaLongitude(double degrees, int minuteDecimals) {
  return Angle(degrees, true, minuteDecimals, 'E', 'W');
}

std::string NmeaTime(const UtcFields& t, int decimals, int fraction) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d%02d%02d", t.hour, t.minute, t.second);
  std::string s = text;
  if (decimals > 0) {
    const std::string digits = std::to_string(std::max(fraction, 0));
    const size_t width = static_cast<size_t>(decimals);
    // The fraction is padded on the left, then cut to the width: 7 with 2 decimals is "07", and
    // 1234 with 3 decimals is "123". A negative fraction counts as 0.
    s += '.' + std::string(width - std::min(width, digits.size()), '0') + digits.substr(0, width);
  }
  return s;
}

std::string NmeaDate(const UtcFields& t) {
  char text[16];
  // Only the last two digits of the year are written.
  std::snprintf(text, sizeof text, "%02d%02d%02d", t.day, t.month, t.year % 100);
  return text;
}

}  // namespace sim
