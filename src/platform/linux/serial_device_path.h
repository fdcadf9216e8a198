#pragma once
#include <cstdint>
#include <string>

// The device behind COM1..COM4 (port index 0..3): the device named by
// QUOR_COM1..QUOR_COM4 when set (a simulator's pseudo-terminal, a test's
// device), else the device the user chose for the port, else
// /dev/ttyS0../dev/ttyS3. Empty for an index outside 0..3.
std::string SerialDevicePath(int32_t portIndex, const std::string& chosen = {});
