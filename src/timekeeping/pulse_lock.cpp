/*
 * Follows the delays of taken 1PPS edges after their sentences, kept in a window timed from the
 * lock's start, and decides refusal and return. Add appends a delay and slides the window,
 * freezing the start reference from a fit of every sample before the first one falls out. While
 * refused, Add only checks for a return. Otherwise it tests both the whole window and the last
 * short window against the start. Since turns a fit into a movement with its standard error, which
 * Beyond and Returns judge.
 */
#include "timekeeping/pulse_lock.h"

#include <algorithm>
#include <cmath>
#include <limits>

double PulseLock::Noise(const LineFit& fit) const {
  // Below kMinSamples the fit's own sigma is not trusted and the prior stands in; either way the
  // noise is never below kNoiseFloor.
  return std::max(fit.n >= kMinSamples ? fit.sigma : prior_, kNoiseFloor);
}

PulseLock::Reference PulseLock::StartOf(const LineFit& fit, double noise) const {
  return {fit.At(0), fit.SpreadAt(0, noise)};
}

size_t PulseLock::FirstAfter(double t) const {
  // Relies on samples_ being ordered by t, as Add appends them.
  const auto it = std::upper_bound(samples_.begin(), samples_.end(), t,
                                   [](double value, const TimedSample& s) { return value < s.t; });
  return static_cast<size_t>(it - samples_.begin());
}

PulseLock::Movement PulseLock::Since(size_t from, double t, const std::optional<Reference>& reference) const {
  Movement m;
  m.fit = FitLine(samples_, from, kNoiseFloor);
  m.noise = Noise(m.fit);
  if (reference) {
    m.moved = m.fit.At(t) - reference->value;
    m.spread = std::hypot(m.fit.SpreadAt(t, m.noise), reference->spread);
  } else {
    // Every sample since the lock began: the line's own run from its start.
    m.moved = m.fit.slope * t;
    // Without a reference the movement is the slope times the time since the start, and its error
    // is the slope's standard error times t: noise 2 ms, sxx 1e6, t 1000 gives 2 ms.
    m.spread = m.fit.sxx > 0 ? m.noise * t / std::sqrt(m.fit.sxx) : m.noise * std::sqrt(2.0);
  }
  return m;
}

bool PulseLock::Beyond(const Movement& m) {
  return m.fit.n >= kMinSamples &&
         std::fabs(m.moved) > std::max(kRefuseDeviations * m.spread, kRefuseFloor);
}

bool PulseLock::Returns(double t) const {
  if (t - *refusedAt_ < kShortWindowSeconds) return false;
  const Movement m = Since(FirstAfter(t - kShortWindowSeconds), t, reference_);
  if (m.fit.n < kMinSamples || !(m.fit.sxx > 0)) return false;
  const double slopeSpread = m.noise / std::sqrt(m.fit.sxx);
  // Both must hold: the position is back within two standard errors of the reference, and the
  // slope is within two of its own error.
  return std::fabs(m.moved) <= kReturnDeviations * m.spread &&
         std::fabs(m.fit.slope) <= kReturnDeviations * slopeSpread;
}

PulseLock::Change PulseLock::Add(double second, double delay, double prior) {
  prior_ = prior;
  if (samples_.empty() && !reference_) start_ = second;
  const double t = second - start_;
  samples_.push_back({t, delay});
  if (t - samples_.front().t > kWindowSeconds) {
    // The start leaves the window: where the lock began is kept as the fit
    // of every sample since finds it now.
    if (!reference_) {
      const LineFit all = FitLine(samples_, 0, kNoiseFloor);
      reference_ = StartOf(all, Noise(all));
    }
    while (t - samples_.front().t > kWindowSeconds) samples_.pop_front();
  }
  Change change = Change::kNone;
  if (refusedAt_) {
    if (!Returns(t)) return Change::kNone;
    // Back where it was: followed again from the samples since the refusal.
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(FirstAfter(*refusedAt_)));
    refusedAt_.reset();
    change = Change::kReturned;
  }

  const Movement whole = Since(0, t, reference_);
  allowance_ = std::fabs(whole.moved) + kAllowanceDeviations * whole.spread;
  if (change == Change::kReturned) return change;
  std::optional<Movement> found;
  if (Beyond(whole)) {
    found = whole;
  } else if (t - samples_.front().t > kShortWindowSeconds) {
    // In the first window there is no frozen reference yet, so the whole fit's start serves.
    const std::optional<Reference> start = reference_ ? reference_ : StartOf(whole.fit, whole.noise);
    const Movement recent = Since(FirstAfter(t - kShortWindowSeconds), t, start);
    if (Beyond(recent)) found = recent;
  }
  if (!found) return Change::kNone;
  // Frozen at the refusal, so Returns compares against where the lock began.
  if (!reference_) reference_ = StartOf(whole.fit, whole.noise);
  refusedAt_ = t;
  // The delay shrinks as the pulse comes later.
  moved_ = -found->moved;
  movedOver_ = t;
  return Change::kRefused;
}
