/*
 * Resolves the device path; a tty whose parent directory is "pts" is "pty". Otherwise it follows
 * the tty's driver link in sysfs and names only cdc_acm; any failure to resolve gives nothing.
 */
#include "platform/linux/speedless_serial_driver.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::string> SpeedlessSerialDriver(const std::string& devicePath, const std::string& sysRoot) {
  std::error_code ec;
  const fs::path tty = fs::canonical(devicePath, ec);
  if (ec) return std::nullopt;
  if (tty.parent_path().filename() == "pts") return "pty";
  const fs::path driver =
      fs::canonical(fs::path(sysRoot) / "class" / "tty" / tty.filename() / "device" / "driver", ec);
  if (!ec && driver.filename() == "cdc_acm") return "cdc_acm";
  return std::nullopt;
}
