#include "timekeeping/pps_edge_update.h"

#include "common/text_format.h"
#include "common/time_arithmetic.h"
#include "timekeeping/interval_window.h"
#include "timekeeping/second_processing.h"
#include "timekeeping/time_keeper.h"
#include "timekeeping/trusted_clock_check.h"


namespace {

// An edge's jitter (one standard deviation) beyond which the user is told.
constexpr double kEdgeStrayTold = 0.001;

}  // namespace

void PpsEdgeUpdate(TimeKeeper& tk, const ArmedEdge& edge) {
  PpsTimingRecord& r = tk.pps;
  FollowIntervalWindow(tk, edge);
  if (r.LeapSecond) tk.timing.TicksSinceEdgeTaken = kEdgeReferenceStale;
  // The time sentence's cycle began this long after the fix it labelled
  // (FixToSecond before this edge): what the second is placed by when the
  // 1PPS goes. A delay the kind's sentences cannot have means the edge is
  // not the receiver's pulse of this second (another source, an extra
  // pulse): the 1PPS and the sentences do not vouch for each other, and the
  // edge is not taken.
  const bool binary = !tk.cfg.NmeaMode;
  const double delay =
      r.FixToSecond - tk.counterScale.SecondsBetween(tk.timing.SecondArrival.counter, edge.count);
  const bool agrees = tk.burstDelay.Plausible(binary, delay);
  if (edge.timeTaken) tk.PpsDisagrees = !agrees;
  if (edge.timeTaken && !agrees && !tk.PpsDisagreementTold) {
    tk.PpsDisagreementTold = true;
    tk.log.LogWithPcTime(StrPrintf(
        "1PPS信号が受信機の時刻と合いません(センテンスの%.0fms後のはずが%.0fms後)。1PPSを使いません",
        tk.burstDelay.For(binary).delay * 1000, delay * 1000));
  }
  // Edges that stray by milliseconds come through an adapter that polls
  // the line (USB): what is served from them claims that much, and a delay
  // the user states of the adapter is taken off.
  if (edge.timeTaken && agrees && !tk.PpsStrayTold && tk.settings.PpsDelayUs == 0 &&
      tk.pps.Recent.Count() >= 10 && tk.EdgeJitter() > kEdgeStrayTold) {
    tk.PpsStrayTold = true;
    tk.log.LogWithPcTime(StrPrintf(
        "1PPS信号のタイミングが%.1fmsばらつきます(USB変換器など)。配信する時刻の誤差に含めます。"
        "遅れが分かっていれば設定で1PPSの遅れを指定してください",
        tk.EdgeJitter() * 1000));
  }
  if (edge.timeTaken && agrees) {
    tk.EdgeTaken = true;
    tk.TakenEdgeTime = edge.rxEdgeTime;
    tk.TakenEdgeCount = edge.count;
    // The served time runs from this edge: only one that agrees.
    tk.edgeReference.LastEdgeCount = edge.count;
    NtpTimestampEncode(edge.rxEdgeTime, tk.edgeReference.EdgeNtpTime);
    tk.timing.TicksSinceEdgeTaken = 0;
    tk.burstDelay.Learn(binary, delay);
  }
  tk.view.EditJst = Hms(r.LocalHour, r.Minute, r.Second);
  tk.view.EditUtc = Hms(r.UtcHour, r.Minute, r.Second);

  ClockMeasurement m;
  m.source = ClockSource::kPps;
  m.reference = edge.rxEdgeTime;
  m.pc = edge.pcEdgeTime;
  m.pcFine = edge.pcEdgeFine;
  m.count = edge.count;
  m.uncertainty = tk.EdgeJitter();
  m.bound = tk.EdgeBound();
  m.second = r.Second;
  m.usable = edge.timeTaken && agrees && !r.LeapSecond;
  m.stamp = ReceiverStamp(r);
  CheckAgainstTrustedClock(tk, m, false);
  tk.discipline.Measure(m);
  if (r.Second % 5 == 0) tk.view.EditPcErr = StrPrintf("%+lld", static_cast<long long>(m.ErrorMs() / 10));
}
