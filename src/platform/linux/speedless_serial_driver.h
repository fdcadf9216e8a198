#pragma once
#include <optional>
#include <string>

// The driver of the tty behind `devicePath` (links followed), where it has no
// line speed: a USB CDC-ACM device ("cdc_acm") takes whatever speed is set
// and delivers its bytes at its own pace, and so does a pseudo-terminal
// ("pty", as a network bridge such as ser2net or socat offers). Nothing for a
// port with a real line speed, or one that cannot be told; sysfs is read
// under `sysRoot`.
std::optional<std::string> SpeedlessSerialDriver(const std::string& devicePath,
                                                 const std::string& sysRoot = "/sys");
