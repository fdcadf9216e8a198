#pragma once
#include <cmath>
#include <cstdint>

// The anchor of the served time: a time (NTP seconds, UTC) and the count of
// the counter it held at, so the time now is this time plus the counter time
// since the count. It outlives the connections: the time service reads it in
// every state. Each verb says where the time came from; they are the only
// writers.
//
// The time is kept as whole seconds and a 32-bit binary fraction, as fine as
// an NTP timestamp, with the era kept too: a time of 2^20 s or more (every
// real date) comes back exactly as it was given; a smaller one is cut to
// 2^-32 s.
class ServedTimeReference {
 public:
  // A 1PPS edge whose time was taken and agrees with the receiver's sentences.
  void FromEdge(uint32_t count, double ntpSeconds) { Set(count, ntpSeconds); }
  // The clock discipline set the PC clock to `ntpSeconds` at `count`.
  void FromStep(uint32_t count, double ntpSeconds) { Set(count, ntpSeconds); }
  // The PC clock read at `count` (a connection begins).
  void FromPcClock(uint32_t count, double ntpSeconds) { Set(count, ntpSeconds); }

  uint32_t Count() const { return count_; }
  double Time() const { return static_cast<double>(seconds_) + fraction_ * (1.0 / 4294967296.0); }

 private:
  void Set(uint32_t count, double ntpSeconds) {
    const double whole = std::floor(ntpSeconds);
    seconds_ = static_cast<int64_t>(whole);
    fraction_ = static_cast<uint32_t>((ntpSeconds - whole) * 4294967296.0);
    count_ = count;
  }

  int64_t seconds_ = 0;
  uint32_t fraction_ = 0;
  uint32_t count_ = 0;
};
