/*
 * A non-empty QUOR_COMn beats the user's choice, which beats /dev/ttySn; e.g. index 1 reads
 * QUOR_COM2, then falls back to /dev/ttyS1.
 */
#include "platform/linux/serial_device_path.h"

#include <cstdlib>

std::string SerialDevicePath(int32_t portIndex, const std::string& chosen) {
  if (portIndex < 0 || portIndex > 3) return {};
  const std::string number = std::to_string(portIndex + 1);
  const char* fromEnvironment = std::getenv(("QUOR_COM" + number).c_str());
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') return fromEnvironment;
  if (!chosen.empty()) return chosen;
  return "/dev/ttyS" + std::to_string(portIndex);
}
