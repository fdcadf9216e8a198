#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/speed_evidence.h"

// The hunt for the receiver's line speed, for one connection: the set speed
// is tried first, then the usual receiver speeds after it, round and round,
// each for kTicksPerSpeed ticks, until the records received show a speed is
// right (see SpeedEvidence). Then the hunt is over for the connection.
class SpeedHunt {
 public:
  static constexpr std::array<uint32_t, 6> kSpeeds = {4800, 9600, 19200, 38400, 57600, 115200};
  // Time at each speed: a receiver sends at least once a second, and the
  // first record after a change may be cut.
  static constexpr int kTicksPerSpeed = 30;
  // More time for a time mark to be confirmed by the next one.
  static constexpr int kTicksToConfirm = 15;

  // A new hunt on a port just opened at `setBaud`.
  void Start(uint32_t setBaud);
  // Ends the hunt without a find (the port takes no speed).
  void Stop() { hunting_ = false; }
  bool Hunting() const { return hunting_; }
  // The speed tried now, or the one found.
  uint32_t Speed() const { return order_.empty() ? 0 : order_[current_]; }
  // A speed other than the set one was found.
  bool FoundOtherSpeed() const { return found_ && Speed() != order_.front(); }

  // Records received at the speed tried now (text the link appended): true
  // when they show it is right; the hunt is then over.
  bool Take(std::string_view records);
  // One 100 ms tick: true when the speed tried now has had its time.
  bool Tick();
  // Moves on to the next speed and returns it. `nowCount` is the counter
  // now (in the units of the captures), to tell bytes read before the change.
  uint32_t Next(uint32_t nowCount);
  // Whether bytes read at `count` were read before the last change of speed
  // (they belong to the speed before).
  bool ReadBeforeChange(uint32_t count) const {
    return changed_ && static_cast<int32_t>(count - changeCount_) < 0;
  }

 private:
  std::vector<uint32_t> order_;
  size_t current_ = 0;
  bool hunting_ = false;
  bool found_ = false;
  int ticks_ = 0;
  bool changed_ = false;
  uint32_t changeCount_ = 0;
  SpeedEvidence evidence_;
};
