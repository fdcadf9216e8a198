/*
 * Lower finds the port's sysfs directory from the open descriptor's device number. It sets
 * rx_trig_bytes to 1 and the ASYNC_LOW_LATENCY flag only where they differ, recording each change
 * it made. Restore undoes just those recorded changes and then forgets them, so each Lower starts
 * from nothing recorded and is meant to be paired with one Restore.
 */
#include "platform/linux/serial_receive_latency.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string_view>

namespace {

// The attribute's whole text, or false when it cannot be read.
bool ReadAttribute(int fd, std::string& text) {
  // At most 31 bytes are read, from offset 0. pread leaves the file offset alone, so the later
  // write of "1" on the same descriptor also lands at offset 0.
  char buffer[32];
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  if (n <= 0) return false;
  text.assign(buffer, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return !text.empty();
}

bool WriteAttribute(const std::string& path, std::string_view text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A short write counts as a failure.
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

}  // namespace

SerialReceiveLatency::Outcome SerialReceiveLatency::Lower(int fd) {
  Outcome outcome;
  triggerPath_.clear();
  lowLatencySet_ = false;

  struct stat device {};
  // Only a character device's st_rdev names a device; for example, major 4 and minor 64 give
  // "<devices_>/4:64/rx_trig_bytes".
  if (fstat(fd, &device) == 0 && S_ISCHR(device.st_mode)) {
    const std::string path = devices_ + "/" + std::to_string(major(device.st_rdev)) + ":" +
                             std::to_string(minor(device.st_rdev)) + "/rx_trig_bytes";
    // Only a port whose attribute is there and can be read and written.
    const int attribute = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (attribute >= 0) {
      std::string old;
      // Nothing is recorded when the level is already "1" or the write fails, so Restore leaves
      // the attribute alone.
      if (ReadAttribute(attribute, old) && old != "1" &&
          write(attribute, "1", 1) == 1) {
        triggerPath_ = path;
        oldTrigger_ = old;
        outcome.triggerLowered = true;
      }
      close(attribute);
    }
  }

  serial_struct serial{};
  // A flag that was already set is not recorded, so Restore never clears it.
  if (ioctl(fd, TIOCGSERIAL, &serial) == 0 && (serial.flags & ASYNC_LOW_LATENCY) == 0) {
    serial.flags |= ASYNC_LOW_LATENCY;
    lowLatencySet_ = ioctl(fd, TIOCSSERIAL, &serial) == 0;
    outcome.lowLatencySet = lowLatencySet_;
  }
  return outcome;
}

void SerialReceiveLatency::Restore(int fd) {
  if (!triggerPath_.empty()) (void)WriteAttribute(triggerPath_, oldTrigger_);
  triggerPath_.clear();
  if (lowLatencySet_) {
    serial_struct serial{};
    // The flags are read again, so any other change made since Lower is kept.
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
      serial.flags &= ~ASYNC_LOW_LATENCY;
      (void)ioctl(fd, TIOCSSERIAL, &serial);
    }
  }
  lowLatencySet_ = false;
}
