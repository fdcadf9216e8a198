#include "timekeeping/trusted_clock_check.h"

#include <cmath>
#include <optional>

#include "common/text_format.h"
#include "timekeeping/sentence_time.h"

namespace {

// This run set the clock from the 1PPS or a server, lately enough that it
// still holds that time to well under a second.
constexpr double kRunSettingHolds = 600;

bool SetByThisRun(const ClockDiscipline& discipline, double pcNow) {
  const ClockState& s = discipline.State();
  return s.onReference && (s.source == ClockSource::kPps || s.source == ClockSource::kServer) &&
         pcNow - s.referenceTime < kRunSettingHolds;
}

void TakeWholeSeconds(LabelReading& labels, const Settings& settings, ReceiverReports& reports, int whole) {
  const int fits = SecondCorrection(labels, settings) + whole;
  if (!settings.dSecChosen) {
    labels.LearnedSecondCorrection = fits;
    reports.LogWithPcTime(StrPrintf(
        "受信機の時刻がPCの時計と%+d秒ずれています。秒補正を%+dとして受信します", -whole, fits));
    return;
  }
  if (labels.SecondCorrectionTold) return;
  labels.SecondCorrectionTold = true;
  labels.SecondCorrectionFits = fits;
  const std::string text = StrPrintf("秒補正が合っていないようです(%+dが正しいようです)", fits);
  reports.ShowStatus(text);
  reports.LogWithPcTime(text);
}

}  // namespace

void CheckAgainstTrustedClock(LabelReading& labels, const TimeKeepingLinks& links, ClockMeasurement& m,
                              bool sentences) {
  // A receiver that is not of the kind set is never stepped on.
  if (labels.NewerReceiverTold && !labels.LearnedSecondCorrection) m.mayStep = false;
  const std::optional<double> system = links.clock.SystemSynchronisedWithin();
  if (!m.usable || !(system || SetByThisRun(links.discipline, m.pc))) {
    labels.convention.Reset();
    return;
  }
  const double error = m.FineError() - links.discipline.SyncOffsetMs() * 0.001;
  const int whole = SecondConvention::WholeSeconds(error);
  if (whole != 0) {
    m.mayStep = false;
    if (const std::optional<int> learned = labels.convention.Take(error)) {
      TakeWholeSeconds(labels, links.settings, links.reports, *learned);
    }
  } else {
    labels.convention.Reset();
  }
  if (!system || !sentences) return;
  m.mayStep = false;
  if (!labels.SystemSyncTold) {
    labels.SystemSyncTold = true;
    links.reports.LogWithPcTime(
        "PCの時計はシステムの時刻サービスで同期されています。センテンスの時刻では合わせず、受信の遅れを学習します");
  }
  // The cycle's first byte came this long after the fix, by the clock.
  const bool binary = !links.cfg.NmeaMode;
  const BurstDelay::Estimate before = links.burstDelay.For(binary);
  // Learned beside the whole seconds, which do not change the delay.
  if (std::fabs(error - whole) < 0.5) links.burstDelay.Learn(binary, before.delay + error - whole);
  const BurstDelay::Estimate after = links.burstDelay.For(binary);
  if (after.learned && !before.learned) {
    links.reports.LogWithPcTime(StrPrintf("受信の遅れを%.0fms(ばらつき%.0fms)と学習しました",
                                   after.delay * 1000, after.spread * 1000));
  }
}
