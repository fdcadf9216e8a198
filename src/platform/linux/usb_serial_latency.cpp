/*
 * Resolves the tty and its sysfs device, and treats the device as USB only when its resolved path
 * contains "/usb". The latency starts at one bus poll and takes the driver's name when that link
 * resolves; a readable latency_timer within range replaces the seconds.
 */
#include "platform/linux/usb_serial_latency.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A full-speed bus polls an interrupt endpoint at most once a millisecond.
constexpr double kUsbPollSeconds = 0.001;
// The ftdi_sio latency timer's range (ms).
constexpr int kLatencyTimerMax = 255;

}  // namespace

std::optional<PulseLatency> UsbSerialLatency(const std::string& devicePath, const std::string& sysRoot) {
  std::error_code ec;
  const fs::path tty = fs::canonical(devicePath, ec);
  if (ec) return std::nullopt;
  const fs::path device = fs::path(sysRoot) / "class" / "tty" / tty.filename() / "device";
  const fs::path where = fs::canonical(device, ec);
  if (ec || where.string().find("/usb") == std::string::npos) return std::nullopt;
  PulseLatency latency{"", kUsbPollSeconds};
  const fs::path driver = fs::canonical(device / "driver", ec);
  if (!ec) latency.driver = driver.filename().string();
  std::ifstream timer(device / "latency_timer");
  int ms = 0;
  // 16 gives 0.016 s; 0, a value above 255 or an unreadable file keeps 0.001 s.
  if (timer >> ms && ms >= 1 && ms <= kLatencyTimerMax) latency.seconds = ms / 1000.0;
  return latency;
}
