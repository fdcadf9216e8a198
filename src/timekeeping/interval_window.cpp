#include "timekeeping/interval_window.h"

#include <algorithm>

#include "common/text_format.h"
#include "timekeeping/pps_edge_update.h"
#include "timekeeping/time_keeper.h"

void FollowIntervalWindow(TimeKeeper& tk, const ArmedEdge& edge) {
  if (!edge.outsideWindow) {
    tk.EdgesOutsideWindow = 0;
    tk.OutsideRun.Clear();
    return;
  }
  PpsTimingRecord& r = tk.pps;
  tk.EdgesOutsideWindow += 1;
  tk.timing.TicksSinceEdgeTaken = kEdgeReferenceStale;
  const uint32_t frequency = tk.counterScale.CounterFrequency();
  const uint32_t nominal = frequency != 0 ? frequency : 1000;
  // The new intervals agree with each other as closely as the good ones
  // agreed with the window: those of a jittery pulse refused on both sides
  // of it do not.
  const uint32_t half = std::max((r.IntervalMax - r.IntervalMin) / 2, 2u);
  if (!tk.OutsideRun.Add(edge.interval, nominal, half)) return;

  const uint32_t median = tk.OutsideRun.Median();
  tk.OutsideRun.Clear();
  tk.EdgesOutsideWindow = 0;
  r.IntervalMin = median - half;
  r.IntervalMax = median + half;
  r.IntervalStatsLimit = static_cast<uint32_t>(median * 1.1);
  r.IntervalCount = 0;
  r.IntervalMean = 0;
  r.IntervalM2 = 0;
  r.Recent.Clear();
  if (frequency != 0) tk.counterScale.Calibrate(median);
  tk.log.LogWithPcTime(StrPrintf(
      "1PPS信号の間隔が変わりました(%u → %u)。カウンタの速さが変わったため合わせ直します", nominal,
      median));
}
