#pragma once
#include <optional>

// Learns by how many whole seconds a receiver's labels miss a trusted clock:
// the same whole-second disagreement kAgreeing seconds in a row.
class SecondConvention {
 public:
  static constexpr int kAgreeing = 5;
  // A disagreement is whole when it is this close to a whole second.
  static constexpr double kWholeWithin = 0.2;

  // The whole seconds of `error` (PC minus the receiver, s), when it is a
  // whole-second disagreement; else 0.
  static int WholeSeconds(double error);
  // One second's error; the whole seconds once they agreed long enough.
  std::optional<int> Take(double error);
  void Reset() { count_ = 0; }

 private:
  int candidate_ = 0;
  int count_ = 0;
};
