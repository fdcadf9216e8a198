#pragma once
#include <cstdint>

#include "common/receiver_kinds.h"

// How late after the fix it labels the receiver's time-sentence cycle
// begins: learned against the 1PPS (or a clock known to be right) while it
// is there, otherwise the kind's figure. Without 1PPS the fix is placed this
// much before the cycle's first byte. What is learned is of one connection
// (a new one starts from the kind's figure), follows a receiver whose timing
// changes (older samples weigh less and less), and stays within the kind's
// window: a delay outside it is no delay of this receiver's sentences (a
// pulse of another source, a late burst) and is not learned.
class BurstDelay {
 public:
  // Samples needed before the learned delay replaces the kind's figure.
  static constexpr uint32_t kLearnedAfter = 10;
  // Past this many samples each new one weighs 1/kMemory.
  static constexpr uint32_t kMemory = 60;
  // The learned spread is never taken as smaller than this (seconds): the
  // reader's wake-up and the serial driver add a little of their own.
  static constexpr double kSpreadFloor = 0.002;
  // The kind's window: its figure, less kWindowBelow (not below 0) to plus
  // kWindowAbove (seconds).
  static constexpr double kWindowBelow = 0.1;
  static constexpr double kWindowAbove = 0.25;

  struct Estimate {
    double delay = 0;   // seconds after the fix
    double spread = 0;  // one standard deviation, seconds
    bool learned = false;
  };

  // A connection of this receiver kind starts: nothing is learned yet. The
  // user's own figures (seconds; negative: none) replace the kind's text
  // delay and spread, and its window is then centred on them.
  void UseKind(ReceiverKind kind, double statedDelay = -1, double statedSpread = -1);
  // Whether a delay can be one of this kind's sentences.
  bool Plausible(bool binary, double delaySeconds) const;
  // One delay measured against a taken 1PPS edge or a trusted clock; one
  // that is not Plausible is ignored.
  void Learn(bool binary, double delaySeconds);
  // What was learned came from a pulse found not to be the receiver's: back
  // to the kind's (or the user's) figure.
  void Forget(bool binary) { (binary ? binary_ : nmea_) = Learned{}; }
  Estimate For(bool binary) const;

 private:
  struct Learned {
    uint32_t count = 0;
    double mean = 0;
    double variance = 0;
  };
  double KindDelay(bool binary) const;
  double KindSpread(bool binary) const;
  ReceiverKind kind_ = kJupiter;
  double statedDelay_ = -1, statedSpread_ = -1;
  Learned nmea_, binary_;
};
