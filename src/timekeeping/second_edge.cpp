#include "timekeeping/second_edge.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/text_format.h"
#include "timekeeping/second_processing.h"

namespace {

// The row the test list and the sentence log show for an edge, where it
// came among the sentences.
constexpr std::string_view kEdgeRow = "=PPS,,";

// 100 ms ticks.
constexpr double kTickSeconds = 0.1;

}  // namespace

void NoteSecondEdge(SecondTiming& k, const CounterScale& counterScale, uint32_t edgeCount) {
  k.EdgeAfterSentence = counterScale.SignedSecondsBetween(k.SecondArrival.counter, edgeCount);
}

void HandleSecondEdge(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  SecondTiming& k = st.timing;
  PpsTimingRecord& p = st.pps;
  ReceiverReports& reports = links.reports;
  reports.RecordReceived(kEdgeRow);
  if (links.settings.BeepCond == 1) reports.Beep();
  // A pulse refused for drifting from the sentences may come anywhere in
  // their second: they end the seconds, and its timing is no error of theirs.
  if (k.EdgesEndSeconds) {
    const double after = k.EdgeAfterSentence;
    p.DelayOutOfRange = !(after > 0 && after <= kEdgeLatestAfterSentence);
    ProcessSecond(st, links);
    // Without 1PPS the second is processed this many ticks after its time
    // sentence: the whole ticks to the edge, less one.
    const int ticks = p.DelayOutOfRange ? 0 : std::clamp(static_cast<int>(after / kTickSeconds), 1, 9);
    LearnDelay(st, reports, std::max(ticks - 1, 0));
    reports.ShowMarker(p.DelayOutOfRange);
  }
  k.EdgesEndSeconds = !st.pulses.Lock.Refused();
  if (!k.EdgesEndSeconds) p.DelayOutOfRange = false;

  std::string row = StrPrintf("%02d:%02d:%02d  dCnt : %5u", p.LocalHour, p.Minute, p.Second,
                              p.EdgeInterval);
  if (p.Intervals.Count() >= 2) {
    const double spread = p.Intervals.Deviation() + 0.5;
    row += StrPrintf(" (Avr. %7u ±%3u)", TruncateToU32(p.Intervals.Mean()), TruncateToU32(spread));
  }
  reports.IntervalRow(row);

  p.TimeReady = p.TimeValid();
  p.InvalidateTime();
  reports.RecordTaken(kEdgeRow);
}
