/*
 * Reads the whole list file into a string in 4 KB chunks, giving up with a fault text when it
 * cannot be opened, grows past kMaxBytes, or reports a read error.
 */
#include "platform/linux/leap_seconds_list_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

std::optional<std::string> LeapSecondsListFile::Read(std::string& fault) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path_.c_str(), "rb"), &std::fclose);
  if (!file) {
    fault = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    text.append(buffer, n);
    // Checked after each chunk, so reading stops within one chunk of the limit.
    if (text.size() > static_cast<size_t>(kMaxBytes)) {
      fault = "too large";
      return std::nullopt;
    }
  }
  if (std::ferror(file.get())) {
    fault = std::strerror(errno);
    return std::nullopt;
  }
  return text;
}
