/*
 * Runs the SpeedHunt state. Start builds the order of speeds to try, Tick counts time at the
 * current speed, Next advances round order_, and Take hands records to SpeedEvidence and ends the
 * hunt once a speed is proven. The evidence is reset at each start and at each change of speed, so
 * nothing carries over from one speed to the next.
 */
#include "app/speed_hunt.h"

#include <algorithm>

void SpeedHunt::Start(uint32_t setBaud) {
  order_ = {setBaud};
  // The usual speeds after the set one first, then those before it.
  const auto at = std::find(kSpeeds.begin(), kSpeeds.end(), setBaud);
  // With a set speed of 19200, from is 3 and order_ becomes 19200, 38400, 57600, 115200, 4800,
  // 9600. With 14400, which kSpeeds lacks, from is 0 and all six speeds follow it.
  const size_t from = at == kSpeeds.end() ? 0 : static_cast<size_t>(at - kSpeeds.begin()) + 1;
  for (size_t i = 0; i < kSpeeds.size(); ++i) {
    const uint32_t speed = kSpeeds[(from + i) % kSpeeds.size()];
    if (speed != setBaud) order_.push_back(speed);
  }
  current_ = 0;
  hunting_ = true;
  found_ = false;
  ticks_ = 0;
  changed_ = false;
  evidence_.Reset();
}

bool SpeedHunt::Take(std::string_view records) {
  if (!hunting_ || !evidence_.Take(records)) return false;
  hunting_ = false;
  found_ = true;
  return true;
}

bool SpeedHunt::Tick() {
  if (!hunting_) return false;
  ++ticks_;
  if (ticks_ < kTicksPerSpeed) return false;
  // At 30 ticks the hunt moves on, unless a record is waiting to be confirmed. In that case it
  // waits until tick 45.
  return !evidence_.Pending() || ticks_ >= kTicksPerSpeed + kTicksToConfirm;
}

uint32_t SpeedHunt::Next(uint32_t nowCount) {
  if (order_.empty()) return 0;
  // After the last entry this wraps back to index 0, the set speed.
  current_ = (current_ + 1) % order_.size();
  ticks_ = 0;
  changed_ = true;
  changeCount_ = nowCount;
  evidence_.Reset();
  return order_[current_];
}
