/*
 * Converts between CLOCK_REALTIME and the program's fixed-offset local time, and drives the
 * kernel's clock discipline. Local time comes from shifting Unix seconds by zoneSeconds and
 * breaking them down as UTC, so no system zone rules apply. Every clock_adjtime call goes through
 * adjust_, so frequency, slew and synchronisation queries can be recorded without touching the
 * host clock.
 */
#include "platform/linux/linux_pc_clock.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>

LocalTimeRecord RealtimeToLocalRecord(const timespec& ts, long zoneSeconds) {
  // E.g. 00:00 UTC with zoneSeconds 32400 breaks down as 09:00 in the record.
  const time_t shifted = ts.tv_sec + zoneSeconds;
  tm local{};
  gmtime_r(&shifted, &local);
  LocalTimeRecord t;
  t.Year = static_cast<uint16_t>(local.tm_year + 1900);
  t.Month = static_cast<uint16_t>(local.tm_mon + 1);
  t.DayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.Day = static_cast<uint16_t>(local.tm_mday);
  t.Hour = static_cast<uint16_t>(local.tm_hour);
  t.Minute = static_cast<uint16_t>(local.tm_min);
  t.Second = static_cast<uint16_t>(local.tm_sec);
  // Truncated, not rounded: 999,999,999 ns gives 999 ms.
  t.Milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return t;
}

std::optional<timespec> LocalRecordToRealtime(const LocalTimeRecord& t,
                                              uint32_t extraNanoseconds, long zoneSeconds) {
  tm local{};
  local.tm_year = t.Year - 1900;
  local.tm_mon = t.Month - 1;
  local.tm_mday = t.Day;
  local.tm_hour = t.Hour;
  local.tm_min = t.Minute;
  local.tm_sec = t.Second;
  // timegm reads the record as UTC; the program's zone is then taken off.
  const time_t shifted = timegm(&local);
  if (shifted == static_cast<time_t>(-1)) return std::nullopt;
  timespec ts{};
  // Undoes the shift of RealtimeToLocalRecord: the record read as UTC minus the zone gives Unix
  // seconds.
  ts.tv_sec = shifted - zoneSeconds;
  // Both parts are taken modulo, so tv_nsec stays below one second; e.g. 250 ms with 400 extra ns
  // gives 250,000,400.
  ts.tv_nsec = static_cast<long>(t.Milliseconds % 1000) * 1000000L + extraNanoseconds % 1000000;
  return ts;
}

LocalTimeRecord LinuxPcClock::GetLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return RealtimeToLocalRecord(ts, zoneSeconds_.load());
}

bool LinuxPcClock::SetLocalTime(const LocalTimeRecord& t, uint32_t extraNanoseconds) {
  const std::optional<timespec> ts = LocalRecordToRealtime(t, extraNanoseconds, zoneSeconds_.load());
  return ts && clock_settime(CLOCK_REALTIME, &*ts) == 0;
}

double LinuxPcClock::ReadNtpSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  constexpr double kNtpToUnix = 2208988800.0;
  // 2208988800 seconds separate the NTP epoch (1900) from the Unix epoch (1970).
  return kNtpToUnix + static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

int AdjustRealtimeClock(timex& tx) { return clock_adjtime(CLOCK_REALTIME, &tx); }

bool LinuxPcClock::SetFrequencyPpm(double ppm) {
  if (!std::isfinite(ppm)) return false;
  timex tx{};
  tx.modes = ADJ_FREQUENCY;
  // The kernel takes ppm with a 16-bit binary fraction.
  tx.freq = std::lround(std::clamp(ppm, -kMaxFrequencyPpm, kMaxFrequencyPpm) * 65536.0);
  return adjust_(tx) != -1;
}

bool LinuxPcClock::Slew(double seconds) {
  if (!std::isfinite(seconds)) return false;
  timex tx{};
  // Alone: the kernel takes no other mode with the single-shot offset, in
  // microseconds.
  tx.modes = ADJ_OFFSET_SINGLESHOT;
  tx.offset = std::lround(std::clamp(seconds, -kMaxSlewSeconds, kMaxSlewSeconds) * 1e6);
  return adjust_(tx) != -1;
}

std::optional<double> LinuxPcClock::SystemSynchronisedWithin() {
  timex tx{};
  tx.modes = 0;  // read only
  const int state = adjust_(tx);
  // A failed call, TIME_ERROR or STA_UNSYNC all mean not synchronised.
  if (state == -1 || state == TIME_ERROR || (tx.status & STA_UNSYNC) != 0) return std::nullopt;
  // maxerror is in microseconds; an error outside 0 to kSynchronisedWithin seconds also gives
  // nullopt.
  const double maxError = tx.maxerror * 1e-6;
  if (!(maxError >= 0 && maxError < kSynchronisedWithin)) return std::nullopt;
  return maxError;
}

std::optional<bool> LinuxPcClock::HasSettingRight() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // Pid 0 asks about the calling thread; a failed query gives nullopt rather than false.
  if (syscall(SYS_capget, &header, data) != 0) return std::nullopt;
  return (data[CAP_TO_INDEX(CAP_SYS_TIME)].effective & CAP_TO_MASK(CAP_SYS_TIME)) != 0;
}
