/*
 * Turns the stored serial settings, which are list indexes, into the SerialLine to open. Each
 * index goes through its own table or switch, and a value out of range gives that list's default
 * rather than failing. BaudIndexOf does the reverse lookup for the speed, so that a speed found at
 * run time can be written back as a stored index.
 */
#include "app/serial_line_for.h"

#include <iterator>

namespace {

// Indexed by the stored `boudRate`: the speeds added later come after the
// first thirteen, so a stored index keeps its meaning.
constexpr uint32_t kBaudTable[] = {110,   300,   600,   1200,   2400,   4800,  9600,  14400,
                                   19200, 38400, 56000, 128000, 256000, 57600, 115200};
// Index 5 of kBaudTable is 4800 bps.
constexpr int32_t kDefaultBaudIndex = 5;

uint32_t BaudForIndex(int32_t index) {
  // A stored index of -1 or 15, for example, falls back to kBaudTable[5], which is 4800.
  if (index < 0 || index >= static_cast<int32_t>(std::size(kBaudTable))) index = kDefaultBaudIndex;
  return kBaudTable[index];
}

// Only 1 to 4 pick a parity; 0, and any other value, gives none.
SerialParity ParityForIndex(uint8_t index) {
  switch (index) {
    case 1: return SerialParity::Even;
    case 2: return SerialParity::Odd;
    case 3: return SerialParity::Mark;
    case 4: return SerialParity::Space;
    default: return SerialParity::None;
  }
}

// Only 1 and 2 change the stop bits; any other value gives one.
SerialStopBits StopBitsForIndex(uint8_t index) {
  switch (index) {
    case 1: return SerialStopBits::OneAndHalf;
    case 2: return SerialStopBits::Two;
    default: return SerialStopBits::One;
  }
}

// Here 0 is hardware and 1 is XON/XOFF; every other value, negatives included, gives no flow
// control.
SerialFlowControl FlowForIndex(int32_t index) {
  switch (index) {
    case 0: return SerialFlowControl::Hardware;
    case 1: return SerialFlowControl::XonXoff;
    default: return SerialFlowControl::None;
  }
}

}  // namespace

int32_t BaudIndexOf(uint32_t baud) {
  for (size_t i = 0; i < std::size(kBaudTable); ++i) {
    // The search is linear and takes the first match; the table holds no duplicates. For example,
    // 57600 gives 13 and 9600 gives 6.
    if (kBaudTable[i] == baud) return static_cast<int32_t>(i);
  }
  return -1;
}

SerialLine SerialLineFor(const SerialParams& params, int32_t portIndex) {
  SerialLine line;
  line.portIndex = portIndex;
  line.baud = BaudForIndex(params.boudRate);
  // Index 0 is seven bits; 1, and anything out of range (default 1), eight.
  line.dataBits = params.dataBits == 0 ? 7 : 8;
  line.parity = ParityForIndex(params.parityType);
  line.stopBits = StopBitsForIndex(params.stopBits);
  line.flow = FlowForIndex(params.flowCntl);
  return line;
}
