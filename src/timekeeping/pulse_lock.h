#pragma once
#include <cstddef>
#include <deque>
#include <optional>

#include "timekeeping/line_fit.h"

// Whether the 1PPS stays locked to the receiver's sentences. Each taken edge
// gives the delay of its time sentence's cycle after it: the sentences'
// phase against the pulse's. The receiver's own pulse keeps it steady; a
// pulse that runs free (the receiver's after it lost lock, or another
// device's on the pin) moves it on and on. One second's delay strays by
// the sentences' timing (milliseconds), so the delays are followed over up
// to an hour, where that noise averages down: a straight line through them
// tells how far the pulse has moved from where it was when the lock began,
// and how far it may have moved unseen (the served time's allowance for
// it). The pulse is refused once it has moved further than the noise and
// kRefuseFloor allow, over the whole window or the last
// kShortWindowSeconds; it is taken back once a short window after the
// refusal finds it where it was and no longer moving. The allowance holds
// for a drift from the lock's start; one that begins after a long lock is
// refused within the short window, but its first milliseconds may pass an
// allowance the long lock had narrowed.
class PulseLock {
 public:
  static constexpr double kWindowSeconds = 3600;
  static constexpr double kShortWindowSeconds = 120;
  // Delays needed before their own scatter counts and a refusal is judged.
  static constexpr size_t kMinSamples = 20;
  // A delay is never taken to stray less than this (s): the reader's
  // wake-up and the serial driver add a little of their own.
  static constexpr double kNoiseFloor = 0.002;
  static constexpr double kRefuseDeviations = 5;
  // The receiver's own timing may wander this much (s) without a refusal.
  static constexpr double kRefuseFloor = 0.010;
  static constexpr double kAllowanceDeviations = 4;
  static constexpr double kReturnDeviations = 2;

  enum class Change { kNone, kRefused, kReturned };

  // The delay (s) of the time sentence's cycle after the taken edge of the
  // receiver's second `second` (s); `prior`: how far one delay strays until
  // kMinSamples of them tell.
  Change Add(double second, double delay, double prior);

  bool Refused() const { return refusedAt_.has_value(); }
  // How far the pulse may be from where it was when the lock began, as far
  // as the delays cannot exclude it (s).
  double Allowance() const { return allowance_; }
  // What the refusal found: how far the pulse had moved (s; positive: it
  // comes later) and over how long (s).
  double Moved() const { return moved_; }
  double MovedOver() const { return movedOver_; }

 private:
  // The delay when the lock began, and its standard error.
  struct Reference {
    double value = 0;
    double spread = 0;
  };
  // How far the delay has moved from the reference by the fit of the
  // samples from `from` on, at `t`, and its standard error.
  struct Movement {
    double moved = 0;
    double spread = 0;
    LineFit fit;
    double noise = 0;
  };
  double Noise(const LineFit& fit) const;
  // `reference`: none while every sample since the lock began is in the fit.
  Movement Since(size_t from, double t, const std::optional<Reference>& reference) const;
  static bool Beyond(const Movement& m);
  Reference StartOf(const LineFit& fit, double noise) const;
  // The first sample after `t`.
  size_t FirstAfter(double t) const;
  bool Returns(double t) const;

  std::deque<TimedSample> samples_;  // t: seconds since the lock began
  double start_ = 0;
  double prior_ = 0;
  std::optional<Reference> reference_;  // kept once the window slides
  std::optional<double> refusedAt_;
  double allowance_ = 0;
  double moved_ = 0;
  double movedOver_ = 0;
};
