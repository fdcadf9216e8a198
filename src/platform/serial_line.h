#pragma once
#include <cstdint>
#include <string>

// How the receiver line is framed and paced, as the port opens it.
enum class SerialParity : uint8_t { None, Even, Odd, Mark, Space };
enum class SerialStopBits : uint8_t { One, OneAndHalf, Two };
enum class SerialFlowControl : uint8_t { Hardware, XonXoff, None };

struct SerialLine {
  int32_t portIndex = 0;     // 0..3 = COM1..COM4
  uint32_t baud = 4800;      // bits per second
  uint8_t dataBits = 8;      // 7 or 8
  SerialParity parity = SerialParity::None;
  SerialStopBits stopBits = SerialStopBits::One;
  SerialFlowControl flow = SerialFlowControl::None;
  // The device the user chose for the port; empty: the port's own default.
  std::string device;
  bool operator==(const SerialLine&) const = default;
};

// The time one character takes on the line: start bit, data bits, parity bit
// and stop bits at the line's speed (seconds).
inline double CharacterSeconds(const SerialLine& line) {
  if (line.baud == 0) return 0;
  const double stop = line.stopBits == SerialStopBits::One ? 1 : line.stopBits == SerialStopBits::Two ? 2 : 1.5;
  const double parity = line.parity == SerialParity::None ? 0 : 1;
  return (1 + line.dataBits + parity + stop) / line.baud;
}
