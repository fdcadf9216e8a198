/*
 * Maps the counter interface onto the kernel's POSIX clocks; nanoseconds are scaled down and cut
 * to 32 bits, so both values wrap and only differences between readings mean anything.
 */
#include "platform/linux/linux_counter.h"

#include <ctime>

namespace {
uint64_t Nanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}
}  // namespace

uint32_t LinuxCounter::ReadCounter() {
  // Dividing by 100 gives 100 ns units, matching the 10 MHz reported as the frequency.
  return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC_RAW) / 100);
}

uint32_t LinuxCounter::TickCountMs() {
  return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC) / 1'000'000);
}

std::optional<double> LinuxCounter::BootSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return std::nullopt;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
