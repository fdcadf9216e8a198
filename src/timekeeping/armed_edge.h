#pragma once
#include <cstdint>

// What the link took of an armed edge: its PC and receiver times (those of
// the last edge whose time was taken), whether this edge's time was taken,
// and the count it was captured at.
struct ArmedEdge {
  double pcEdgeTime = 0;
  double rxEdgeTime = 0;
  bool timeTaken = false;
  uint32_t count = 0;
  double pcEdgeFine = 0;  // pcEdgeTime at the clock's full resolution (0: not read)
  // Its interval from the armed edge before, and whether that fell outside
  // the interval window.
  bool outsideWindow = false;
  uint32_t interval = 0;
};
