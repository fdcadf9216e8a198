#include "timekeeping/burst_delay.h"

#include <algorithm>
#include <cmath>

void BurstDelay::UseKind(ReceiverKind kind, double statedDelay, double statedSpread) {
  kind_ = kind;
  statedDelay_ = statedDelay;
  statedSpread_ = statedSpread;
  nmea_ = Learned{};
  binary_ = Learned{};
}

double BurstDelay::KindDelay(bool binary) const {
  if (statedDelay_ >= 0) return statedDelay_;
  const ReceiverKindTraits& t = TraitsOf(kind_);
  return binary ? t.binaryBurstDelay : t.nmeaBurstDelay;
}

double BurstDelay::KindSpread(bool binary) const {
  if (statedSpread_ >= 0) return std::max(kSpreadFloor, statedSpread_);
  const ReceiverKindTraits& t = TraitsOf(kind_);
  return binary ? t.binaryBurstSpread : t.nmeaBurstSpread;
}

bool BurstDelay::Plausible(bool binary, double delaySeconds) const {
  const double kind = KindDelay(binary);
  return delaySeconds >= std::max(0.0, kind - kWindowBelow) && delaySeconds <= kind + kWindowAbove;
}

void BurstDelay::Learn(bool binary, double delaySeconds) {
  if (!std::isfinite(delaySeconds) || !Plausible(binary, delaySeconds)) return;
  Learned& l = binary ? binary_ : nmea_;
  if (l.count < kMemory) l.count += 1;
  // A running mean and variance whose weights stop falling at 1/kMemory:
  // exact while few samples are in, then forgetting the old ones.
  const double weight = 1.0 / l.count;
  const double d = delaySeconds - l.mean;
  l.mean += weight * d;
  l.variance = (1 - weight) * (l.variance + weight * d * d);
}

BurstDelay::Estimate BurstDelay::For(bool binary) const {
  const Learned& l = binary ? binary_ : nmea_;
  if (l.count >= kLearnedAfter) {
    // The sample variance, from the population one the weights keep.
    const double variance = l.count < kMemory ? l.variance * l.count / (l.count - 1) : l.variance;
    return {l.mean, std::max(kSpreadFloor, std::sqrt(variance)), true};
  }
  return {KindDelay(binary), KindSpread(binary), false};
}
