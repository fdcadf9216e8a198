#pragma once
#include <string>
#include <vector>

#include "platform/serial_port.h"

// The serial devices present, in the order the user is shown them: the
// stable names of /dev/serial/by-id (each with the device it points at), then
// /dev/ttyUSB*, /dev/ttyACM* and /dev/ttyS*, each kind by its number. A
// ttyS device whose sysfs entry says no UART is behind it (type 0) is left
// out: most PCs have 32 of those names and one or two real ports. Nothing is
// opened. `devDir` and `ttyClassDir` are /dev and /sys/class/tty but for
// tests.
std::vector<SerialDeviceEntry> ListSerialDevices(const std::string& devDir = "/dev",
                                                 const std::string& ttyClassDir = "/sys/class/tty");
