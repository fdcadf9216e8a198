/*
 * One mutex guards the queue: worker pushes append bytes, read boundaries and markers and say
 * whether to post a delivery, while Deliver swaps everything out under the lock and replays it to
 * the sink outside it. deliveryPending_ limits posted deliveries to one; held_ tracks reads
 * waiting out the hold.
 */
#include "platform/linux/serial_hand_over.h"

#include <algorithm>
#include <utility>

bool SerialHandOver::PushBytes(const uint8_t* data, size_t size, const CounterCapture& arrival) {
  std::lock_guard lock(mutex_);
  // min keeps the subtraction from wrapping; e.g. 65,000 waiting and 1,000 arriving keep 536.
  const size_t room = kMaxWaitingBytes - std::min(bytes_.size(), kMaxWaitingBytes);
  const size_t kept = std::min(size, room);
  bytes_.insert(bytes_.end(), data, data + kept);
  // A read that kept nothing records no boundary, so each Read spans at least one byte.
  if (kept > 0) reads_.push_back({bytes_.size(), arrival});
  if (kept < size) {
    dropped_ += size - kept;
    dropUntold_ = true;
  }
  MarkDropIfDue();
  if (deliveryPending_) return false;  // the posted delivery takes it too
  const Clock::time_point now = now_();
  if (!held_) {
    held_ = true;
    heldSince_ = now;
  }
  // E.g. a hold begun 40 ms ago is released by the next push, however few bytes wait.
  if (bytes_.size() < kFlushBytes && now - heldSince_ < kMaxHold) return false;
  held_ = false;
  deliveryPending_ = true;
  return true;
}

std::optional<std::chrono::milliseconds> SerialHandOver::HoldLeft() const {
  std::lock_guard lock(mutex_);
  if (!held_) return std::nullopt;
  // Rounded up, then capped at kQuietHold and floored at zero once the hold is overdue.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(heldSince_ + kMaxHold - now_());
  return std::clamp(left, std::chrono::milliseconds{0}, std::chrono::milliseconds{kQuietHold});
}

bool SerialHandOver::ReleaseHeld() {
  std::lock_guard lock(mutex_);
  if (!held_) return false;
  held_ = false;
  deliveryPending_ = true;
  return true;
}

void SerialHandOver::MarkDropIfDue() {
  if (!dropUntold_ || dropMarked_) return;
  const Clock::time_point now = now_();
  // Within the gap dropUntold_ stays set, so a later push marks the loss.
  if (everTold_ && now - lastNotice_ < kDropNoticeGap) return;
  dropMarked_ = true;
  dropUntold_ = false;
  everTold_ = true;
  lastNotice_ = now;
  markers_.push_back({bytes_.size(), Kind::Dropped, {}});
}

bool SerialHandOver::PushEdge(const EdgeCapture& edge) {
  std::lock_guard lock(mutex_);
  return AddMarker(Kind::Edge, edge);
}

bool SerialHandOver::PushNoModemLines() {
  std::lock_guard lock(mutex_);
  return AddMarker(Kind::NoModemLines, {});
}

bool SerialHandOver::PushPortLost(const std::string& reason) {
  std::lock_guard lock(mutex_);
  lostReason_ = reason;
  return AddMarker(Kind::PortLost, {});
}

bool SerialHandOver::AddMarker(Kind kind, const EdgeCapture& edge) {
  MarkDropIfDue();
  markers_.push_back({bytes_.size(), kind, edge});
  held_ = false;
  // Any marker releases held reads; true only when no delivery was already pending.
  return !std::exchange(deliveryPending_, true);
}

void SerialHandOver::Deliver(SerialEventSink& sink, const std::atomic<bool>& alive) {
  if (!alive) return;
  std::vector<uint8_t> bytes;
  std::vector<Read> reads;
  std::vector<Marker> markers;
  std::string lostReason;
  uint64_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    bytes.swap(bytes_);
    reads.swap(reads_);
    markers.swap(markers_);
    lostReason = lostReason_;
    // The bytes lost since the previous notice, up to this delivery.
    dropped = dropped_ - droppedTold_;
    // Only a taken notice advances droppedTold_.
    if (dropMarked_) {
      droppedTold_ = dropped_;
      dropMarked_ = false;
      dropUntold_ = false;
    }
    deliveryPending_ = false;
    held_ = false;
  }
  // The reads cover the bytes one after the other; a marker never falls
  // inside one.
  size_t at = 0;
  size_t read = 0;
  const auto bytesUpTo = [&](size_t end) {
    while (at < end && alive) {
      while (reads[read].end <= at) ++read;
      const size_t n = std::min({end, reads[read].end, at + kMaxPass}) - at;
      sink.OnBytes(bytes.data() + at, n, &reads[read].arrival);
      at += n;
    }
    return alive.load();
  };
  for (const Marker& m : markers) {
    // Stops once alive turns false, e.g. when the sink closes the port, dropping the rest.
    if (!bytesUpTo(m.after)) return;
    switch (m.kind) {
      case Kind::Edge:
        sink.OnDsrChange(m.edge);
        break;
      case Kind::NoModemLines:
        sink.OnNoModemLines();
        break;
      case Kind::PortLost:
        sink.OnPortLost(lostReason);
        break;
      case Kind::Dropped:
        sink.OnBytesDropped(dropped);
        break;
    }
  }
  // The bytes after the last marker.
  bytesUpTo(bytes.size());
}

uint64_t SerialHandOver::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}
