#pragma once
#include <cstddef>

#include "platform/serial_port.h"

// Where a record of the received text begins, and the moment its first
// byte arrived (the counter and the PC clock, read on the reader side and
// moved back by the line time of the bytes after it in its read). Without
// 1PPS the record that carries the time is what marks the second.
struct TextBurst {
  size_t offset = 0;
  CounterCapture start;
};
