#pragma once
#include <cstdint>

// The last 1PPS edge of a receiver connection whose receiver time was taken
// (and agreed with the sentences): its time and count, and how many 100 ms
// ticks ago it was taken. For a while after it is taken it serves the time;
// it is made stale when it may no longer hold (an edge refused by the
// interval window, a leap second), and forgotten when time jumped.
class TakenEdge {
 public:
  // Ticks (100 ms) for which the last taken edge still serves the time.
  static constexpr int kFreshTicks = 20;

  void Take(double time, uint32_t count) {
    taken_ = true;
    time_ = time;
    count_ = count;
    ticks_ = 0;
  }
  // It no longer serves the time; its time is still the last one taken.
  void MakeStale() { ticks_ = kStale; }
  // It is from before a time jump: it neither serves nor counts as taken.
  void Forget() {
    MakeStale();
    taken_ = false;
  }
  // One 100 ms tick passed.
  void Age() {
    if (ticks_ <= kFreshTicks) ticks_ += 1;
  }

  // Whether it was taken within the last 2 s while the 1PPS is seen, so
  // that the time since it can be read from the counter. An older one would
  // no longer hold the receiver's time, and the counter's 32-bit count lasts
  // only minutes (429 s at 10 MHz).
  bool Fresh(bool ppsSeen) const { return ppsSeen && ticks_ <= kFreshTicks; }
  bool Taken() const { return taken_; }
  double Time() const { return time_; }
  uint32_t Count() const { return count_; }

 private:
  static constexpr int kStale = kFreshTicks + 1;

  bool taken_ = false;
  double time_ = 0;
  uint32_t count_ = 0;
  int ticks_ = kStale;
};
