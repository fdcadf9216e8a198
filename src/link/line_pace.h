#pragma once
#include <cstddef>
#include <vector>

// How fast the bytes really come, as the reads show it. Within a burst, the
// bytes of a read came in after the read before it was taken, so the time
// between the two over the read's byte count is the character time, or more
// where the line idled between them. The median of the recent figures is the
// line's pace. A receiver on USB (CDC-ACM), a pseudo-terminal or a network
// bridge delivers its bytes at its own pace whatever speed is set; this is
// how fast they come there.
class LinePace {
 public:
  // Figures needed before a pace is told (a burst of a fast line gives that
  // many), and how many recent ones count.
  static constexpr size_t kNeeded = 8;
  static constexpr size_t kKept = 96;

  // A read of `bytes` taken `secondsSincePrevious` after the read before it
  // in the same burst.
  void Add(size_t bytes, double secondsSincePrevious);
  // The character time the reads show (seconds); 0 until kNeeded figures.
  double CharacterTime() const { return pace_; }
  void Forget();

 private:
  std::vector<double> figures_;  // a ring of the last kKept
  size_t next_ = 0;
  size_t sinceMedian_ = 0;
  double pace_ = 0;
};
