#include "receiver/burst_timing.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

// What receivers of each kind do. Jupiter: the 1108 time mark comes about
// 400 ms before the pulse it labels, with well under a millisecond of
// jitter; in NMEA mode the burst nearly fills a 4800 baud second, so it
// starts soon after the pulse, and its timing is loose. Timing receivers
// (GT-77, CCA-370H) send within tens of milliseconds of the pulse with a few
// milliseconds of jitter; the CCA-370H time mark is taken to come, like the
// Jupiter's, 400 ms before its pulse. Garmin starts within a few tens of
// milliseconds of the pulse and strays by about 9 ms; a modern
// multi-constellation receiver starts about 100 ms after it, and a modem's
// GNSS about 100 ms after the fix its labels name. Each model is
// one receiver in good order: the Jupiter in NMEA mode and the modern
// receiver stray by 10 ms here, though receivers of their classes can stray
// much further.
constexpr std::array<std::pair<ReceiverModel, BurstTiming>, 7> kTimings = {{
    {ReceiverModel::JupiterNmea, {0.05, 0, 0.010}},
    {ReceiverModel::JupiterBinary, {0.05, 0.60, 0.0005}},
    {ReceiverModel::Gt77, {0.03, 0, 0.010}},
    {ReceiverModel::Cca370h, {0.03, 0.60, 0.001}},
    {ReceiverModel::Garmin, {0.02, 0, 0.009}},
    {ReceiverModel::MultiGnss, {0.10, 0, 0.010}},
    {ReceiverModel::Modem, {0.10, 0, 0.005}},
}};

// A well-mixed 64-bit value of the second (the splitmix64 finaliser).
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

BurstTiming TimingOf(const GeneratorOptions& o) {
  BurstTiming t;
  for (const auto& [model, timing] : kTimings)
    if (model == o.model) t = timing;
  if (o.firstBurstOffset) t.firstBurst = *o.firstBurstOffset;
  if (o.timeMarkOffset) t.timeMark = *o.timeMarkOffset;
  if (o.burstSpread) t.spread = *o.burstSpread;
  return t;
}

double BurstShift(double spread, int64_t second) {
  if (!(spread > 0)) return 0;
  // 53 random bits as a fraction in [0, 1), then onto [-1, 1).
  const double unit = static_cast<double>(Mix(static_cast<uint64_t>(second)) >> 11) * 0x1p-53;
  return (2 * unit - 1) * std::sqrt(3.0) * spread;
}
