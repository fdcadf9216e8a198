#pragma once
#include <cstdint>

// Line settings of the receiver port, as indexes into the settings' lists.
struct SerialParams {
  int32_t PortIndex = 0;    // 0..3 = COM1..COM4
  // Index into 110, 300, 600, 1200, 2400, 4800, 9600, 14.4k, 19.2k, 38.4k,
  // 56k, 128k, 256k, 57.6k, 115.2k (5 = 4800): the two added last keep the
  // older indexes' meaning.
  int32_t boudRate = 5;
  int32_t dataBits = 1;     // 0 = 7 bits, 1 = 8 bits
  uint8_t parityType = 0;   // None, Even, Odd, Mark, Space
  uint8_t stopBits = 0;     // 1, 1.5, 2
  int32_t flowCntl = 2;     // hardware, Xon/Xoff, none
  bool operator==(const SerialParams&) const = default;

  static constexpr int32_t kBaudIndexCount = 15;
};
