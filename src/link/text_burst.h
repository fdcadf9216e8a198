#pragma once
#include <cstddef>

#include "platform/serial_port.h"

// Where a record of the received text begins, and the moment its first
// byte arrived (the counter and the PC clock, read on the reader side and
// moved back by the line time of the bytes after it in its read). Without
// 1PPS the record that carries the time is what marks the second.
// `burst` is the first byte of the burst it came in: the first byte after
// the line was last quiet (ReceiverLink::kBurstGapSeconds), which may be a
// byte of a record that was dropped (a bad checksum, another protocol).
struct TextBurst {
  size_t offset = 0;
  CounterCapture start;
  CounterCapture burst;
};
