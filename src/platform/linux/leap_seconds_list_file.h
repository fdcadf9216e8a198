#pragma once
#include <string>
#include <utility>

#include "platform/leap_second_file.h"

// The leap-second list of the time-zone database.
class LeapSecondsListFile : public LeapSecondFile {
 public:
  static constexpr const char* kSystemPath = "/usr/share/zoneinfo/leap-seconds.list";
  // Far larger than any such list (about 10 KB): a longer file is no list.
  static constexpr long kMaxBytes = 1 << 20;

  explicit LeapSecondsListFile(std::string path = kSystemPath) : path_(std::move(path)) {}
  std::optional<std::string> Read(std::string& fault) override;
  std::string Location() const override { return path_; }

 private:
  std::string path_;
};
