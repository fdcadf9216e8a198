#include "timekeeping/trusted_clock_check.h"

#include <cmath>
#include <optional>

#include "common/text_format.h"
#include "timekeeping/sentence_time.h"
#include "timekeeping/time_keeper.h"

namespace {

// This run set the clock from the 1PPS or a server, lately enough that it
// still holds that time to well under a second.
constexpr double kRunSettingHolds = 600;

bool SetByThisRun(const TimeKeeper& tk, double pcNow) {
  const ClockState& s = tk.discipline.State();
  return s.onReference && (s.source == ClockSource::kPps || s.source == ClockSource::kServer) &&
         pcNow - s.referenceTime < kRunSettingHolds;
}

void TakeWholeSeconds(TimeKeeper& tk, int whole) {
  const int fits = SecondCorrection(tk) + whole;
  if (!tk.settings.dSecChosen) {
    tk.LearnedSecondCorrection = fits;
    tk.log.LogWithPcTime(StrPrintf(
        "受信機の時刻がPCの時計と%+d秒ずれています。秒補正を%+dとして受信します", -whole, fits));
    return;
  }
  if (tk.SecondCorrectionTold) return;
  tk.SecondCorrectionTold = true;
  tk.SecondCorrectionFits = fits;
  const std::string text = StrPrintf("秒補正が合っていないようです(%+dが正しいようです)", fits);
  tk.status.ShowStatus(text);
  tk.log.LogWithPcTime(text);
}

}  // namespace

void CheckAgainstTrustedClock(TimeKeeper& tk, ClockMeasurement& m, bool sentences) {
  // A receiver that is not of the kind set is never stepped on.
  if (tk.NewerReceiverTold && !tk.LearnedSecondCorrection) m.mayStep = false;
  const std::optional<double> system = tk.clock.SystemSynchronisedWithin();
  if (!m.usable || !(system || SetByThisRun(tk, m.pc))) {
    tk.convention.Reset();
    return;
  }
  const double error = m.FineError() - tk.discipline.SyncOffsetMs() * 0.001;
  const int whole = SecondConvention::WholeSeconds(error);
  if (whole != 0) {
    m.mayStep = false;
    if (const std::optional<int> learned = tk.convention.Take(error)) TakeWholeSeconds(tk, *learned);
  } else {
    tk.convention.Reset();
  }
  if (!system || !sentences) return;
  m.mayStep = false;
  if (!tk.SystemSyncTold) {
    tk.SystemSyncTold = true;
    tk.log.LogWithPcTime(
        "PCの時計はシステムの時刻サービスで同期されています。センテンスの時刻では合わせず、受信の遅れを学習します");
  }
  // The cycle's first byte came this long after the fix, by the clock.
  const bool binary = !tk.cfg.NmeaMode;
  const BurstDelay::Estimate before = tk.burstDelay.For(binary);
  // Learned beside the whole seconds, which do not change the delay.
  if (std::fabs(error - whole) < 0.5) tk.burstDelay.Learn(binary, before.delay + error - whole);
  const BurstDelay::Estimate after = tk.burstDelay.For(binary);
  if (after.learned && !before.learned) {
    tk.log.LogWithPcTime(StrPrintf("受信の遅れを%.0fms(ばらつき%.0fms)と学習しました",
                                   after.delay * 1000, after.spread * 1000));
  }
}
