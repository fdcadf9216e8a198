#pragma once
#include <cstdint>

// A local date and time of day to the millisecond: how the PC clock is read
// and set, and what the time arithmetic converts to and from.
struct LocalTimeRecord {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1..12
  uint16_t DayOfWeek = 0;  // 0 = Sunday
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Milliseconds = 0;
  bool operator==(const LocalTimeRecord&) const = default;
};
