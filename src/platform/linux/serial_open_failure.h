#pragma once
#include <string>

#include "platform/serial_port.h"

// What an errno value from opening or locking `device` means for the user.
// For a device the user may not use, the device's group is named when its
// members may read and write it and it is not root's own group (joining it
// then gives access: "dialout" for serial ports on Debian).
SerialOpenFailure DescribeOpenFailure(const std::string& device, int err);
