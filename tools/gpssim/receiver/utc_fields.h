#pragma once
#include <cstdint>
#include <optional>

namespace sim {

// A UTC instant broken into the calendar fields that receivers report.
struct UtcFields {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

UtcFields BreakDownUtc(int64_t unixSeconds);

// The fields a receiver labels the pulse at `second` with, on a count of
// seconds that goes on through an inserted leap second: the pulse at
// `leapSecond` is labelled 23:59:60 and every later one a second less than
// its count. Without a leap second, BreakDownUtc.
UtcFields LabelFields(int64_t second, std::optional<int64_t> leapSecond);

// Seconds since the start of the UTC week (Sunday 00:00:00), 0..604799.
int32_t UtcSecondsOfWeek(int64_t unixSeconds);

// GPS week number and seconds of the GPS week, with a fixed GPS-UTC offset
// (kGpsUtcLeapSeconds). Receivers report these for information only.
constexpr int kGpsUtcLeapSeconds = 18;
int GpsWeek(int64_t unixSeconds);
int32_t GpsSecondsOfWeek(int64_t unixSeconds);

}  // namespace sim
