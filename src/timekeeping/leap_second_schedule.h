#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/log_sink.h"
#include "platform/leap_second_file.h"
#include "timekeeping/leap_second_list.h"

// The leap seconds to come, from the system's leap-second list. It is read
// once each UTC day, so a list the system updates is taken, and one that
// expires stops being used. A list that cannot be read, is not one, or has
// expired announces nothing; that is told once (again only when the reason
// changes).
class LeapSecondSchedule {
 public:
  LeapSecondSchedule(LeapSecondFile& file, LogSink& log) : file_(file), log_(log) {}

  // Reads the list when it was not yet read on the UTC day of `now` (NTP
  // seconds).
  void Refresh(double now);

  // The leap second at the end of the UTC day that `ntp` falls in (+1
  // inserted, -1 deleted, 0 none); nullopt when that is not known: no
  // usable list, or the day ends after the list expires.
  std::optional<int> AtEndOfDay(double ntp) const;

 private:
  void Tell(const std::string& fault);

  LeapSecondFile& file_;
  LogSink& log_;
  int64_t readDay_ = -1;
  std::optional<LeapSecondList> list_;
  std::string told_;  // the reason last told; empty while the list is used
};
