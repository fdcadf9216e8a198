#pragma once
#include <optional>
#include <string>

// The system's list of leap seconds, as text in the format of the IERS/NTP
// "leap-seconds.list" (Debian's tzdata installs it). The core reads what it
// says; the adapter only fetches it.
class LeapSecondFile {
 public:
  virtual ~LeapSecondFile() = default;
  // The whole text; nullopt when it cannot be read, with why in `fault`.
  virtual std::optional<std::string> Read(std::string& fault) = 0;
  // Where it is read from, for the log.
  virtual std::string Location() const = 0;
};
