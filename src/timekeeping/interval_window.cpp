#include "timekeeping/interval_window.h"

#include <algorithm>

#include "common/text_format.h"

void FollowIntervalWindow(PpsTimingRecord& r, PulseChecks& pulses, TakenEdge& takenEdge,
                          CounterScale& counterScale, LogSink& log, const ArmedEdge& edge) {
  if (!edge.outsideWindow) {
    pulses.EdgesOutsideWindow = 0;
    pulses.OutsideRun.Clear();
    return;
  }
  pulses.EdgesOutsideWindow += 1;
  takenEdge.MakeStale();
  const uint32_t frequency = counterScale.CounterFrequency();
  const uint32_t nominal = frequency != 0 ? frequency : 1000;
  // The new intervals agree with each other as closely as the good ones
  // agreed with the window: those of a jittery pulse refused on both sides
  // of it do not.
  const uint32_t half = std::max((r.IntervalMax - r.IntervalMin) / 2, 2u);
  if (!pulses.OutsideRun.Add(edge.interval, nominal, half)) return;

  const uint32_t median = pulses.OutsideRun.Median();
  pulses.OutsideRun.Clear();
  pulses.EdgesOutsideWindow = 0;
  r.IntervalMin = median - half;
  r.IntervalMax = median + half;
  r.IntervalStatsLimit = static_cast<uint32_t>(median * 1.1);
  r.Intervals.Clear();
  r.Recent.Clear();
  if (frequency != 0) counterScale.Calibrate(median);
  log.LogWithPcTime(StrPrintf(
      "1PPS信号の間隔が変わりました(%u → %u)。カウンタの速さが変わったため合わせ直します", nominal,
      median));
}
