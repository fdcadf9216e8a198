#pragma once
#include <cstddef>
#include <vector>

#include "receiver/receiver_generator.h"

// A burst cut into the pieces written to the line one at a time: bytes
// [begin, end) are handed over at `offset` seconds after the pulse, the
// moment the last of them has crossed the line at the baud rate.
struct PacedPiece {
  double offset = 0;
  size_t begin = 0;
  size_t end = 0;
};

// Pieces of about `pieceSeconds` of line time each, at least `minBytes`
// bytes (two by default, so a two-byte sync word at a burst's start reaches
// the reader in one piece).
std::vector<PacedPiece> PaceBurst(const Burst& burst, int baud, double pieceSeconds = 0.010,
                                  size_t minBytes = 2);

// Lateness carried through a burst: a piece handed over more than
// kHeldSeconds after it was due (the process was stopped or starved) moves
// the rest of the burst as late, so that its bytes keep their spacing on the
// line, as a receiver's held output would, instead of going out at once.
// Ordinary wake-up delays are far below kHeldSeconds and move nothing.
class BurstLateness {
 public:
  static constexpr double kHeldSeconds = 0.002;
  // When the piece scheduled at `scheduled` is due now.
  double Due(double scheduled) const { return scheduled + late_; }
  // The piece due at `due` was handed over at `sent`.
  void Sent(double due, double sent) {
    if (sent - due > kHeldSeconds) late_ += sent - due;
  }
  double Late() const { return late_; }

 private:
  double late_ = 0;
};
