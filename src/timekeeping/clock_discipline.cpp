#include "timekeeping/clock_discipline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "common/text_format.h"
#include "common/time_arithmetic.h"

namespace {

constexpr double kHour = 3600.0;

}  // namespace

void ClockDiscipline::UseTimeZone(int hours) {
  timeZone_ = hours;
  d_.clock.UseTimeZone(hours);
}

ClockDiscipline::Outcome ClockDiscipline::Measure(const ClockMeasurement& m) {
  const Outcome outcome = ActOn(m);
  if (m.usable) {
    state_.sourceAccepted = outcome == Outcome::kStepped || Accepts(m);
    state_.lastSource = {m.source, m.reference, m.uncertainty, m.Bound()};
    TellMeasurement(m.pcFine != 0 ? m.pcFine : m.pc, m.FineError() - SyncOffsetMs() * 0.001,
                    m.uncertainty, m.source, outcome == Outcome::kStepped);
  }
  return outcome;
}

ClockDiscipline::Outcome ClockDiscipline::ActOn(const ClockMeasurement& m) {
  if (!m.usable) return Outcome::kNone;
  const double pcTime = m.pcFine != 0 ? m.pcFine : m.pc;
  const double sync = SyncOffsetMs() * 0.001;
  const double raw = m.FineError();
  filter_.Take(m.source, pcTime, raw);
  const int64_t allowanceMs = StepAllowanceMs(m.uncertainty);
  const double allowance = allowanceMs / 1000.0;
  NoteOwnOffset(m.source, pcTime, raw - sync, std::fabs(raw - *filter_.Median(pcTime)) <= allowance);
  // What is known of the clock follows every measurement, so a clock knocked
  // off between the marks is no longer claimed to be on its source.
  NoteCheck(m, MsOff(raw), MsOff(*filter_.Median(pcTime)), allowanceMs);
  const auto follow = [&] { Follow(m.source, pcTime, raw - sync, m.uncertainty, m.stamp); };
  // The recent seconds agree (at least three within the allowance of their
  // median) and this one is among them: one late burst or one stray edge
  // never moves the clock, and the clock is stepped by this second's own
  // measurement.
  const std::optional<double> agreed = filter_.Agreed(pcTime, allowance);
  const bool agreeing = agreed && std::fabs(raw - *agreed) <= allowance;
  const int64_t off = std::llabs(MsOff(raw));
  // The source's time is refused when it may be an hour or more off, or is
  // off a clock known to be right.
  const bool refused = off + allowanceMs >= kNeverFromMs || (!m.mayStep && off > allowanceMs);
  // Whether their time may be served is decided as soon as they agree, not
  // at the next mark.
  if (agreeing) {
    if (refused) {
      acceptedOffset_.reset();
    } else {
      acceptedOffset_ = *agreed;
    }
  }
  const bool atOnce = checkAtOnce_;
  if (m.second % 5 != 0 && !atOnce) {
    follow();
    return Outcome::kNone;
  }
  // The marks act only when the recent seconds agree.
  if (!agreeing) {
    if (!wrongTime_ && d_.settings.AutoAdjust == 1) follow();
    return Outcome::kNone;
  }
  checkAtOnce_ = false;
  state_.sourceRefused = refused;
  // An error that may be an hour or more is a wrong time, not a wrong clock
  // (told once, until the time is taken again).
  wrongTime_ = off + allowanceMs >= kNeverFromMs;
  if (wrongTime_ && !wrongTimeTold_) {
    d_.log.LogWithPcTime(StrPrintf("受信機の時刻がPCの時計と%+.0f秒ずれています。受信機の時刻を時刻源にしません",
                                   sync - raw));
  }
  wrongTimeTold_ = wrongTime_;
  if (wrongTime_ || d_.settings.AutoAdjust != 1) return Outcome::kNone;
  follow();
  if (!m.mayStep) return Outcome::kNone;
  if (m.second % 10 == 0 || atOnce) {
    if (off <= allowanceMs) return Outcome::kNone;
    const double target = m.reference + sync;
    if (const auto rate = MeasuredRate(m.source, pcTime, raw - sync, m.uncertainty)) {
      LearnRate(*rate, m.source, pcTime, m.stamp);
    }
    if (StepAtCount(target, m.count, m.source)) {
      state_.uncertainty = m.uncertainty;
      return Outcome::kStepped;
    }
    TellAutomaticFailure(m.stamp);
    return Outcome::kFailed;
  }
  if (off <= kFailureAboveMs) return Outcome::kNone;
  TellAutomaticFailure(m.stamp);
  return Outcome::kReportedOff;
}

bool ClockDiscipline::Accepts(const ClockMeasurement& m) const {
  if (state_.sourceRefused) return false;
  const double raw = m.FineError();
  const int64_t allowanceMs = StepAllowanceMs(m.uncertainty);
  const int64_t off = std::llabs(MsOff(raw));
  if (off + allowanceMs >= kNeverFromMs) return false;
  if (off <= allowanceMs) return true;
  return acceptedOffset_ && std::fabs(raw - *acceptedOffset_) <= static_cast<double>(allowanceMs) / 1000.0;
}

ClockDiscipline::Outcome ClockDiscipline::TakeServerTime(double serverTime, double pcTime,
                                                         uint32_t count, double uncertainty,
                                                         const UpstreamClaim& claim, bool byUser) {
  const double target = serverTime + SyncOffsetMs() * 0.001;
  if (!(std::fabs(target - pcTime) <= kNeverFromMs / 1000.0)) return Outcome::kTooFar;
  // The first setting from a server steps, and so does one the loop does
  // not follow or a step would not leave alone.
  const double offset = pcTime - target;
  const LocalTimeRecord stamp = NtpSecondsToLocalTime(pcTime, timeZone_);
  NoteOwnOffset(ClockSource::kServer, pcTime, offset,
                std::fabs(offset) * 1000.0 <= static_cast<double>(StepAllowanceMs(uncertainty)));
  const std::optional<OwnRate> rate = MeasuredRate(ClockSource::kServer, pcTime, offset, uncertainty);
  if (rate && !byUser) LearnRate(*rate, ClockSource::kServer, pcTime, stamp);
  if (!LoopOn()) LeaveLoop();
  if (LoopOn() && !byUser && state_.onReference && state_.source == ClockSource::kServer &&
      std::fabs(offset) * 1000.0 <= static_cast<double>(StepAllowanceMs(uncertainty))) {
    Follow(ClockSource::kServer, pcTime, offset, uncertainty, stamp);
    if (loopApplied_) {
      NoteServerSkew(rate);
      TellMeasurement(pcTime, offset, uncertainty, ClockSource::kServer, false);
      state_.uncertainty = uncertainty;
      state_.upstream = claim;
      state_.referenceTime = serverTime;
      return Outcome::kSlewed;
    }
  }
  const bool stepped = StepAtCount(target, count, ClockSource::kServer);
  NoteServerSkew(rate);
  TellMeasurement(pcTime, offset, uncertainty, ClockSource::kServer, stepped);
  if (!stepped) return Outcome::kFailed;
  state_.uncertainty = uncertainty;
  state_.upstream = claim;
  return Outcome::kStepped;
}

ClockDiscipline::Outcome ClockDiscipline::ManualStep(double target, uint32_t count,
                                                     ClockSource source,
                                                     const LocalTimeRecord& stamp,
                                                     bool askWhenFar) {
  const double t = target + SyncOffsetMs() * 0.001;
  const double pcThen = d_.clock.ReadNtpSeconds() - d_.counter.SecondsSince(count);
  if (askWhenFar && !(std::fabs(t - pcThen) < kHour)) {
    const StepQuestion question{NtpSecondsToLocalTime(t, timeZone_), t - pcThen};
    const unsigned asked = generation_;
    d_.asker.Ask(question, [this, t, count, source, stamp, asked](bool ok) {
      if (!ok || asked != generation_) return;
      if (!StepAtCount(t, count, source)) {
        d_.status.ShowStatus("時刻校正に失敗");
        d_.log.LogLine(Stamped(stamp.Hour, stamp.Minute, stamp.Second, "時刻校正に失敗"));
      }
    });
    return Outcome::kAsked;
  }
  if (StepAtCount(t, count, source)) return Outcome::kStepped;
  d_.status.ShowStatus("時刻校正に失敗");
  d_.log.LogLine(Stamped(stamp.Hour, stamp.Minute, stamp.Second, "時刻校正に失敗"));
  return Outcome::kFailed;
}

ClockDiscipline::Outcome ClockDiscipline::SetToWholeMinute(const LocalTimeRecord& pressed,
                                                           uint32_t count) {
  // The minute in local seconds (time zone 0), so the carries into the hour
  // and the date come from the calendar arithmetic; then as UTC.
  double minute = ReceiverTimeToNtpSeconds(pressed.Year, pressed.Month, pressed.Day, pressed.Hour,
                                           pressed.Minute, 0);
  if (pressed.Second >= 30) minute += 60;
  return ManualStep(minute - timeZone_ * kHour, count, ClockSource::kUser, pressed, false);
}

void ClockDiscipline::ForgetClockCheck() {
  const double frequency = state_.frequencyPpm;
  state_ = ClockState{};
  state_.frequencyPpm = frequency;  // still in force
  acceptedOffset_.reset();
  wrongTimeTold_ = false;
  loop_.Restart();
  ForgetPhase();
  filter_.Clear();
  checkAtOnce_ = false;
  pullInUntil_ = 0;
  tally_.Stop();
  rateMark_.reset();
  ++generation_;
}

bool ClockDiscipline::StepAtCount(double target, uint32_t count, ClockSource source) {
  const double t = target + d_.counter.SecondsSince(count);
  const LocalTimeRecord local = NtpSecondsToLocalTime(t, timeZone_);
  // A time whose local date lies outside the years the program accepts
  // never reaches the clock.
  if (!std::isfinite(t) || !ValidReceiverDate(local.Year, local.Month, local.Day)) return false;
  const uint32_t readAt = d_.counter.Now();
  const double before = d_.clock.ReadNtpSeconds();
  settingFailed_ = !d_.clock.SetLocalTime(local, SubMillisecondNanos(t));
  if (settingFailed_) return false;
  // The clock was set some time between the reading and now: the step is
  // the time set less the reading moved on by half that, give or take half.
  const double took = d_.counter.SecondsSince(readAt);
  const double size = t - before - took / 2;
  wrongTime_ = false;
  wrongTimeTold_ = false;
  state_.onReference = true;
  state_.source = source;
  state_.offset = 0;
  state_.referenceTime = target;
  state_.sourceRefused = false;
  acceptedOffset_.reset();
  // The setting ended any slew; the loop's phase starts again, and what was
  // measured before it no longer applies.
  loop_.Restart();
  ForgetPhase();
  filter_.Clear();
  pullInUntil_ = 0;
  lastSetSource_ = source;
  rateMark_.reset();
  if (source != ClockSource::kUser) {
    tally_.Start(t, state_.frequencyPpm, true);
    tallySource_ = source;
  } else {
    tally_.Stop();
  }
  // Every step is logged with its size and source.
  static const char* const kSourceNames[] = {"", "1PPS", "センテンス", "サーバ", "手動"};
  const auto name = static_cast<size_t>(source);
  d_.log.LogLine(Stamped(local.Hour, local.Minute, local.Second,
                         StrPrintf("PCの時計を%+.3f秒合わせました(%s)", size,
                                   name < std::size(kSourceNames) ? kSourceNames[name] : "")));
  for (const StepListener& listener : listeners_) listener({target, count, source, size, took / 2});
  return true;
}

void ClockDiscipline::TellMeasurement(double pcTime, double error, double uncertainty,
                                      ClockSource source, bool stepped) {
  const ClockMeasurementPoint point{pcTime, error, uncertainty, source, state_.frequencyPpm, stepped};
  for (const MeasurementListener& listener : measurementListeners_) listener(point);
}

int64_t ClockDiscipline::MsOff(double error) const {
  return static_cast<int64_t>(error * 1000.0) - SyncOffsetMs();
}

void ClockDiscipline::NoteCheck(const ClockMeasurement& m, int64_t latestMs, int64_t medianMs,
                                int64_t allowanceMs) {
  // The median, so one late second does not show as the clock's offset.
  state_.offset = medianMs / 1000.0;
  // Off at once on one measurement far out, on again only when the recent
  // ones put it within what a step would leave alone.
  const int64_t latest = std::llabs(latestMs), median = std::llabs(medianMs);
  if (latest > 2 * allowanceMs || median > 2 * allowanceMs) {
    state_.onReference = false;
  } else if (median <= allowanceMs) {
    state_.onReference = true;
    state_.source = m.source;
    state_.uncertainty = m.uncertainty;
    state_.referenceTime = m.reference;
  }
}

std::optional<ClockDiscipline::OwnRate> ClockDiscipline::MeasuredRate(ClockSource source, double pcTime,
                                                                     double offset,
                                                                     double uncertainty) const {
  // With 1PPS the loop itself captures any rate within seconds; its fine
  // steering is left alone.
  if (source == ClockSource::kPps) return std::nullopt;
  if (!tally_.Started() || tallySource_ != source) return std::nullopt;
  const double since = tally_.Since(pcTime);
  if (!(since >= kRateFromStepsAfter)) return std::nullopt;
  OwnRate rate;
  if (const std::optional<CorrectionTally::Fit> fit = tally_.RateFit()) {
    // The line through every offset since the start; twice its standard
    // error, as the figure from two offsets below is about twice theirs.
    rate = {fit->rate * 1e6, 2 * fit->error * 1e6};
  } else if (tally_.FromSetting()) {
    // Few offsets (a server polled every few minutes): from the setting,
    // whose offset was 0, to this one.
    const double noise = loop_.Scatter() > 0 ? loop_.Scatter() : uncertainty;
    rate = {tally_.OwnRate(pcTime, offset) * 1e6, 2 * noise / since * 1e6};
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(rate.ppm) || !(std::fabs(rate.ppm) <= 2 * FrequencyLoop::kMaxFrequencyPpm)) {
    return std::nullopt;
  }
  return rate;
}

void ClockDiscipline::NoteOwnOffset(ClockSource source, double pcTime, double offset, bool agrees) {
  // With 1PPS the loop itself captures any rate (MeasuredRate).
  if (source == ClockSource::kPps) return;
  // A source measured first: what the clock does by itself is followed from
  // here, until a setting starts it again.
  if (!tally_.Started() || tallySource_ != source) {
    tally_.Start(pcTime, state_.frequencyPpm, false);
    tallySource_ = source;
  }
  // A wild one (a late burst) is left out of the line.
  if (agrees) tally_.Sample(pcTime, offset);
}

void ClockDiscipline::LearnRate(const OwnRate& rate, ClockSource source, double pcTime,
                                const LocalTimeRecord& stamp) {
  if (!LoopOn()) return;
  const double ppm = std::clamp(-rate.ppm, -FrequencyLoop::kMaxFrequencyPpm, FrequencyLoop::kMaxFrequencyPpm);
  // Only a correction the loop clearly misses, beyond what the noise could
  // make of the rate: the rest the loop evens out.
  const double significant = std::max(kRateFromStepsAbovePpm, 3 * rate.noisePpm);
  // And only a rate that was already there a while ago: a clock knocked off
  // (by someone else) shows a sudden "rate" that the earlier one denies.
  const bool lasting = rateMark_ && pcTime - rateMark_->time >= kRateMarkAge &&
                       std::fabs(rate.ppm - rateMark_->ppm) <= significant;
  if (!rateMark_ || pcTime - rateMark_->time >= 2 * kRateMarkAge) rateMark_ = RateMark{pcTime, rate.ppm};
  if (!lasting || !(std::fabs(ppm - loop_.FrequencyPpm()) > significant)) return;
  if (!d_.clock.SetFrequencyPpm(ppm)) return;
  tally_.Frequency(pcTime, ppm);
  loop_.CorrectFrequency(ppm);
  loopApplied_ = true;
  loopSource_ = source;
  state_.frequencyPpm = ppm;
  d_.log.LogLine(Stamped(stamp.Hour, stamp.Minute, stamp.Second,
                         StrPrintf("PCの時計は%+.1fppmずれて進みます。周波数補正を%+.1fppmにします",
                                   rate.ppm, ppm)));
}

void ClockDiscipline::NoteServerSkew(const std::optional<OwnRate>& rate) {
  // How far the rate in force may be from the clock's own, as measured
  // since the last setting; a crystal's tolerance while that is not known.
  state_.skewPpm = rate ? std::fabs(rate->ppm + state_.frequencyPpm) + rate->noisePpm : kUnknownSkewPpm;
}

void ClockDiscipline::TellAutomaticFailure(const LocalTimeRecord& stamp) {
  const double now = d_.clock.ReadNtpSeconds();
  if (told_ && std::fabs(now - toldAt_) < kTellEverySeconds) return;
  told_ = true;
  toldAt_ = now;
  d_.log.LogLine(Stamped(stamp.Hour, stamp.Minute, stamp.Second, "時刻校正に失敗"));
}

bool ClockDiscipline::LoopOn() const {
  return d_.settings.FreqAdjust == 1 && d_.settings.AutoAdjust == 1 && !adjustRefused_;
}

void ClockDiscipline::Follow(ClockSource source, double time, double offset, double uncertainty,
                             const LocalTimeRecord& stamp) {
  if (!LoopOn()) {
    LeaveLoop();
    return;
  }
  // Beyond the allowance the step rules act; the loop waits for them.
  if (!(std::fabs(offset) * 1000.0 <= static_cast<double>(StepAllowanceMs(uncertainty)))) return;
  if (source != loopSource_) {
    loop_.Restart();
    loopSource_ = source;
    pullInUntil_ = 0;
    ForgetPhase();
  }
  if (pullInUntil_ != 0) {
    // The kernel is still slewing a phase out: what is measured meanwhile
    // is that slew, not the clock's rate.
    if (time < pullInUntil_) return;
    pullInUntil_ = 0;
    loop_.Restart();
  }
  // A phase far beyond the source's noise at the loop's start (no step
  // took it out) is slewed out whole, at the kernel's rate, before the loop
  // starts: fed to the loop it would wind its frequency up (an overshoot,
  // and a wrong frequency kept for long).
  const double pullInAbove = source == ClockSource::kPps ? kPullInAbove : std::max(kPullInAbove, 4 * uncertainty);
  if (loop_.Fresh() && std::fabs(offset) > pullInAbove) {
    PullIn(time, offset, stamp);
    return;
  }
  // Noisy sentences' phase at the loop's start is the mean of their first
  // offsets (16 s), slewed out whole when it is clearly not 0: one offset
  // (the one a step landed on) may be off by their whole spread, which the
  // loop would take its time constant (minutes) to take out. Once a start.
  // (A server's replies come minutes apart: the loop takes them at once.)
  if (loop_.Fresh() && source == ClockSource::kSentences && uncertainty > kAveragePhaseAbove &&
      !phaseAveraged_) {
    phaseSum_ += offset;
    if (++phaseCount_ < kAveragePhaseOver) return;
    const double phase = phaseSum_ / phaseCount_;
    phaseAveraged_ = true;
    if (std::fabs(phase) > std::max(kPullInAbove, 2 * uncertainty / std::sqrt(double{kAveragePhaseOver}))) {
      PullIn(time, phase, stamp);
      return;
    }
  }
  // The rate measured since the last setting checks the loop's frequency
  // (a wrong drift file, a rate beyond what the loop captures).
  if (const auto rate = MeasuredRate(source, time, offset, uncertainty)) {
    LearnRate(*rate, source, time, stamp);
  }
  const FrequencyLoop::Correction c =
      loop_.Take(time, offset, uncertainty, source == ClockSource::kPps);
  if (!d_.clock.SetFrequencyPpm(c.frequencyPpm) || (c.slew != 0 && !d_.clock.Slew(c.slew))) {
    RefuseAdjusting(stamp);
    return;
  }
  tally_.Frequency(time, c.frequencyPpm);
  if (c.slew != 0) tally_.Slewed(time, c.slew);
  loopApplied_ = true;
  state_.frequencyPpm = c.frequencyPpm;
  state_.offset = offset;
  KeepFrequency(false);
}

void ClockDiscipline::PullIn(double time, double phase, const LocalTimeRecord& stamp) {
  if (!d_.clock.SetFrequencyPpm(loop_.FrequencyPpm()) || !d_.clock.Slew(-phase)) {
    RefuseAdjusting(stamp);
    return;
  }
  tally_.Frequency(time, loop_.FrequencyPpm());
  tally_.Slewed(time, -std::clamp(phase, -PcClock::kMaxSlewSeconds, PcClock::kMaxSlewSeconds));
  loopApplied_ = true;
  state_.frequencyPpm = loop_.FrequencyPpm();
  state_.offset = phase;
  pullInUntil_ = time + std::fabs(phase) / FrequencyLoop::kMaxSlewRate + 2;
}

void ClockDiscipline::RefuseAdjusting(const LocalTimeRecord& stamp) {
  // No right to adjust the clock: told once, and only steps from now on.
  adjustRefused_ = true;
  loopApplied_ = false;
  d_.log.LogLine(Stamped(stamp.Hour, stamp.Minute, stamp.Second,
                         "周波数補正できません(時計を調整する権限がありません)"));
}

void ClockDiscipline::LeaveLoop() {
  if (!loopApplied_) return;
  loopApplied_ = false;
  loop_.Restart();
  ForgetPhase();
  loopSource_ = ClockSource::kNone;
  if (d_.clock.SetFrequencyPpm(0)) {
    state_.frequencyPpm = 0;
    tally_.Frequency(d_.clock.ReadNtpSeconds(), 0);
  }
}

void ClockDiscipline::UseDriftFile(DriftFile& file) {
  driftFile_ = &file;
  loop_.StartFrom(file.Read().value_or(0.0));
}

void ClockDiscipline::KeepFrequency(bool atExit) {
  if (driftFile_ == nullptr || !loopApplied_ || !loop_.Settled()) return;
  const double now = d_.clock.ReadNtpSeconds();
  if (!atExit && driftWritten_ && std::fabs(now - driftWrittenAt_) < kHour) return;
  if (driftFile_->Write(loop_.FrequencyPpm())) {
    driftWritten_ = true;
    driftWrittenAt_ = now;
    driftFaultTold_ = false;
    return;
  }
  // Tried again at the next chance (an hour on, or at the end), told once.
  driftWritten_ = true;
  driftWrittenAt_ = now;
  if (driftFaultTold_) return;
  driftFaultTold_ = true;
  const std::string where = driftFile_->FaultText();
  d_.log.LogWithPcTime("周波数補正値を保存できません" + (where.empty() ? std::string() : "(" + where + ")"));
}
