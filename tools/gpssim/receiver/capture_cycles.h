#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "receiver/capture_records.h"

namespace sim {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerDay = 86400 * kNanosPerSecond;

// What a receiver sends for one fix: the records from one time label to the
// next.
struct CaptureCycle {
  // The label in nanoseconds of the UTC day; none for a cycle of a receiver
  // without time (empty time fields) or of binary packets alone.
  std::optional<int64_t> label;
  std::vector<CaptureRecord> records;
};

// Groups the records into cycles. A cycle begins at a sentence whose label
// (GGA, RMC, GNS, ZDA, GLL) differs from the current cycle's; records
// without a label stay in the current one, and those before the first label
// belong to the first cycle. Two exceptions:
// - A ZDA or GLL naming a second up to one second after the cycle's label
//   is part of the cycle when the cycle began with a sentence of another
//   type and the next sentence of that type bears the ZDA's label: the
//   receiver names the coming second at the end of its burst (a GGA, then a
//   ZDA of the next second, then the next second's GGA). Otherwise, as for
//   a receiver whose bursts begin with ZDA, or one that sends one sentence a
//   second in turn, it starts a cycle.
// - A sentence of those kinds with no time, or (in a cycle without a label)
//   a binary packet, whose kind is already in the current cycle begins a
//   new cycle without a label: a receiver without a fix, or one that sends
//   binary packets only, repeats its set each second.
std::vector<CaptureCycle> GroupCycles(std::vector<CaptureRecord> records);

// The usual distance between successive labelled cycles (their median, of
// those up to a minute), in nanoseconds; one second when there is none.
int64_t CyclePeriod(const std::vector<CaptureCycle>& cycles);

// The distance from label `from` to label `to` forward in the day, in
// nanoseconds (0 .. one day).
int64_t LabelDistance(int64_t from, int64_t to);

}  // namespace sim
