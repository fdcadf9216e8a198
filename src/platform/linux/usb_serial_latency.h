#pragma once
#include <optional>
#include <string>

#include "platform/serial_port.h"

// The latency a USB serial adapter adds to the modem lines, read from sysfs
// under `sysRoot`: the tty behind `devicePath` (links followed) sits on a USB
// device. An FTDI adapter (ftdi_sio) sends the line states at most every
// `latency_timer` ms, as its file says; other adapters report a change at the
// bus's next poll of their interrupt endpoint (a millisecond at full speed).
// Nothing for a port that is not on USB or cannot be told.
std::optional<PulseLatency> UsbSerialLatency(const std::string& devicePath,
                                             const std::string& sysRoot = "/sys");
