#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The leap-second list of the IERS/NTP format ("leap-seconds.list"): each
// data line gives the NTP second (a UTC midnight) from which TAI-UTC has the
// value beside it; "#@" the NTP second the list expires at, "#$" when it was
// last updated, "#h" a SHA-1 of its data. Other lines starting with '#' are
// comments.
struct LeapSecondList {
  struct Change {
    int64_t at = 0;       // NTP seconds, a UTC midnight
    int taiMinusUtc = 0;  // seconds, from `at` on
  };
  std::vector<Change> changes;  // ascending
  int64_t expires = 0;          // NTP seconds
};

// Reads a list. A text that is not one (a line that is neither a comment nor
// two numbers, changes out of order or not at midnight, a TAI-UTC that moves
// by more than a second, no expiry, a hash that does not match its data) is
// refused: nullopt, with why in `fault` (Japanese, for the log).
std::optional<LeapSecondList> ParseLeapSecondList(std::string_view text, std::string& fault);

// The leap second at the end of the UTC day that `ntp` falls in: +1 a
// second inserted (23:59:60), -1 one deleted (23:59:59 skipped), 0 none.
int LeapAtEndOfDay(const LeapSecondList& list, double ntp);
