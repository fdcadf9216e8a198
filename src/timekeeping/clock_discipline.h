#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/log_sink.h"
#include "common/status_sink.h"
#include "timebase/counter_scale.h"
#include "platform/drift_file.h"
#include "common/local_time.h"
#include "platform/pc_clock.h"
#include "settings/settings.h"
#include "timekeeping/clock_measurement.h"
#include "timekeeping/clock_state.h"
#include "timekeeping/correction_tally.h"
#include "timekeeping/frequency_loop.h"
#include "timekeeping/step_filter.h"
#include "timekeeping/step_question.h"

// What the clock discipline works with but does not own.
struct ClockDisciplineDeps {
  const Settings& settings;  // the sync adjustment and `AutoAdjust`
  PcClock& clock;
  const CounterScale& counter;
  LogSink& log;
  StepAsker& asker;  // a setting an hour or more off is confirmed by the user
  StatusSink& status;
};

// The one place that decides whether and how the PC clock is set. The 1PPS
// edge path and the per-second path hand it measurements, "同期" and the
// network client a target time; it applies the sync adjustment and every
// rule, sets the clock, tells what it did, and keeps what is known of the PC
// clock (ClockState). Nothing else sets the clock.
//
// With `FreqAdjust` on (and `AutoAdjust`), every usable measurement within
// what a step would leave alone also goes to a frequency loop, which keeps
// the clock on its source between steps with a frequency correction and
// small slews. The steps stay the safety net. Without the right to adjust
// the clock this is told once and the clock is only stepped.
class ClockDiscipline {
 public:
  // kSlewed: the frequency loop took the measurement and steers the clock
  // toward it without a step.
  enum class Outcome { kNone, kStepped, kSlewed, kFailed, kTooFar, kAsked, kReportedOff };

  // Errors at or below kStepAboveMs are left alone (or the measurement's own
  // uncertainty when that is larger); beyond kFailureAboveMs at a report
  // mark the setting has failed; an error that may be an hour or more (with
  // the allowance) is taken as a wrong time, not a wrong clock, and no
  // automatic path acts on it.
  static constexpr int64_t kStepAboveMs = ::kStepAboveMs;
  static constexpr int64_t kFailureAboveMs = 1000;
  static constexpr int64_t kNeverFromMs = 3600000;
  // The offset of one source at least this long (PC seconds) after a
  // setting tells the rate at which the clock runs off by itself.
  static constexpr double kRateFromStepsAfter = 60;
  // ... and is taken when one measured at least this long (s) before
  // agrees with it ...
  static constexpr double kRateMarkAge = 20;
  // ... and it differs from the loop's by more than this (ppm).
  static constexpr double kRateFromStepsAbovePpm = 10;
  // How far (ppm) the PC clock's rate may be off while nothing better is
  // known (a crystal's tolerance): what a server's time is claimed to grow.
  static constexpr double kUnknownSkewPpm = 100;
  // A phase (s) beyond this (or four times the source's uncertainty) when
  // the loop starts is slewed out before the loop takes over.
  static constexpr double kPullInAbove = 0.0005;
  // Sentences noisier than this (s, one standard deviation): their phase at
  // the loop's start is the mean of their first kAveragePhaseOver offsets.
  static constexpr double kAveragePhaseAbove = 0.001;
  static constexpr int kAveragePhaseOver = 16;
  // Automatic failures are told at most this often.
  static constexpr double kTellEverySeconds = 60;

  explicit ClockDiscipline(const ClockDisciplineDeps& deps) : d_(deps) {}
  ClockDiscipline(const ClockDiscipline&) = delete;
  ClockDiscipline& operator=(const ClockDiscipline&) = delete;

  // The program's local time is UTC plus these hours, here and in the clock.
  void UseTimeZone(int hours);
  int TimeZone() const { return timeZone_; }
  // The sync adjustment (`SyncParm` x 100 ms) added to every setting.
  int32_t SyncOffsetMs() const { return d_.settings.SyncOffsetMs(); }

  // A measurement from the receiver at a second of the minute. Only the
  // 5-second marks act: at 0, 10, ... 50 a clock that is off is stepped, at
  // 5, 15, ... 55 one still off by more than a second is told. "Off" is
  // measured from where a step would put the clock (the reference plus the
  // sync adjustment), as the median of the recent seconds, and a mark acts
  // only when at least three of them agree (StepFilter). Every usable
  // measurement updates what is known of the clock. A measurement that is
  // not usable changes nothing. After a leap second the clock may be
  // stepped as soon as the measurements after it agree.
  Outcome Measure(const ClockMeasurement& m);


  // A server's time that held at `count` (the network client). Stepped at
  // once, with the sync adjustment; refused (kTooFar) at an hour or more.
  // With the frequency loop following the server, a reply within what a
  // step would leave alone is taken into the loop instead (kSlewed), unless
  // the user asked for it (`byUser`: "同期" always sets the clock).
  // `pcTime` is the PC clock at `count`; `claim` what the server said of
  // its own time, kept in the state with the setting.
  Outcome TakeServerTime(double serverTime, double pcTime, uint32_t count, double uncertainty,
                         const UpstreamClaim& claim = {}, bool byUser = false);

  // "同期": sets the clock to `target` (NTP seconds, UTC) as it held at
  // `count`, plus the sync adjustment. A step of an hour or more is first
  // shown with the time it would set and taken only on the user's OK
  // (kAsked); the counter time until then is added. A failed setting is
  // told in the status bar and the log, stamped with `stamp`.
  Outcome ManualStep(double target, uint32_t count, ClockSource source, const LocalTimeRecord& stamp,
                     bool askWhenFar);

  // "同期" offline: the nearest whole minute of the local time `pressed`,
  // read at `count`, plus the sync adjustment.
  Outcome SetToWholeMinute(const LocalTimeRecord& pressed, uint32_t count);

  // What is known of the PC clock.
  const ClockState& State() const { return state_; }
  bool ClockOnReference() const { return state_.onReference; }
  // A new connection: nothing is known of the clock against its source.
  void ForgetClockCheck();
  // A leap second was seen: what was measured before it is forgotten, and
  // the clock may be stepped as soon as the measurements after it agree,
  // without waiting for a mark.
  void NoteLeapSecond() { CheckAtOnce(); }
  void CheckAtOnce() {
    filter_.Clear();
    checkAtOnce_ = true;
    tally_.Stop();
    rateMark_.reset();
  }
  // The PC clock may have left its source since the last check (the system
  // slept, another program set it, a leap second): it is not taken as on
  // its source until the measurements after it agree, which may act at once.
  void CheckAgainAtOnce() {
    CheckAtOnce();
    state_.onReference = false;
    acceptedOffset_.reset();
    loop_.Restart();
    ForgetPhase();
    pullInUntil_ = 0;
  }

  // Where the learned frequency is kept across runs; read now (a missing or
  // garbled file is 0 ppm).
  void UseDriftFile(DriftFile& file);
  // Writes the learned frequency once it is learned, then at most once an
  // hour; with `atExit` now.
  void KeepFrequency(bool atExit);
  const FrequencyLoop& Loop() const { return loop_; }

  // Why the clock may not be where it should, for the status report: the
  // system refused a frequency correction or slew (no right to adjust the
  // clock; steps only since); the last setting of the clock was refused;
  // the last measurement at a mark was an hour or more off (a wrong time,
  // never acted on).
  bool AdjustRefused() const { return adjustRefused_; }
  bool LastSettingFailed() const { return settingFailed_; }
  bool WrongTimeRefused() const { return wrongTime_; }

  // Told after each step, with the time set and the count it held at.
  using StepListener = std::function<void(const ClockStep&)>;
  void AddStepListener(StepListener listener) { listeners_.push_back(std::move(listener)); }
  // Told of each usable measurement taken (a receiver's or a server's), with
  // the error measured and whether the clock was stepped on it.
  using MeasurementListener = std::function<void(const ClockMeasurementPoint&)>;
  void AddMeasurementListener(MeasurementListener listener) {
    measurementListeners_.push_back(std::move(listener));
  }

 private:
  // What Measure does with the measurement: the rules above.
  Outcome ActOn(const ClockMeasurement& m);
  // Whether the source's time of a usable measurement may be served
  // (ClockState::sourceAccepted).
  bool Accepts(const ClockMeasurement& m) const;
  void TellMeasurement(double pcTime, double error, double uncertainty, ClockSource source,
                       bool stepped);
  bool StepAtCount(double target, uint32_t count, ClockSource source);
  // PC minus source (s) as whole milliseconds (truncated), the sync
  // adjustment taken off.
  int64_t MsOff(double error) const;
  // Keeps the state on the latest offset and the median of the recent ones.
  void NoteCheck(const ClockMeasurement& m, int64_t latestMs, int64_t medianMs, int64_t allowanceMs);
  void TellAutomaticFailure(const LocalTimeRecord& stamp);
  bool LoopOn() const;
  // Hands a measurement within the step allowance to the loop and applies
  // its correction; `offset` is PC minus where a step would put the clock.
  void Follow(ClockSource source, double time, double offset, double uncertainty,
              const LocalTimeRecord& stamp);
  // The PC clock's own rate (ppm, positive: fast) as the offset found now
  // tells it, with what is done to the clock since the last setting taken
  // off (CorrectionTally), and how far the offsets' noise lets it be off.
  struct OwnRate {
    double ppm = 0;
    double noisePpm = 0;
  };
  std::optional<OwnRate> MeasuredRate(ClockSource source, double pcTime, double offset,
                                      double uncertainty) const;
  // A rate the loop's frequency clearly misses (beyond the noise; a PC
  // clock beyond what the loop captures between steps, a wrong drift file)
  // is taken off at once, and logged.
  void LearnRate(const OwnRate& rate, ClockSource source, double pcTime, const LocalTimeRecord& stamp);
  // One offset (PC minus source, sync adjustment taken off) for the fit of
  // the clock's own rate; `agrees`: within the allowance of the recent ones.
  void NoteOwnOffset(ClockSource source, double pcTime, double offset, bool agrees);
  // How far the clock's rate may be off after a server's reply.
  void NoteServerSkew(const std::optional<OwnRate>& rate);
  // The system refused an adjustment: told once, steps only from now on.
  void RefuseAdjusting(const LocalTimeRecord& stamp);
  // The loop was switched off: the frequency goes back to none.
  void LeaveLoop();

  ClockDisciplineDeps d_;
  int timeZone_ = 9;
  ClockState state_;
  StepFilter filter_;
  // The offset (PC minus source, as measured) that the last check found
  // the recent measurements agreeing at and did not refuse; none since a
  // setting of the clock or a new connection.
  std::optional<double> acceptedOffset_;
  bool checkAtOnce_ = false;
  // A phase being slewed out before the loop starts: until this PC time.
  double pullInUntil_ = 0;
  // The source of the last setting, and what was done to the clock since
  // (an automatic one).
  ClockSource lastSetSource_ = ClockSource::kNone;
  CorrectionTally tally_;
  // The first offsets of a noisy source at the loop's start, and whether
  // their mean was taken since the last setting (or source change).
  double phaseSum_ = 0;
  int phaseCount_ = 0;
  bool phaseAveraged_ = false;
  void ForgetPhase() {
    phaseSum_ = 0;
    phaseCount_ = 0;
    phaseAveraged_ = false;
  }
  // Slews `phase` (PC minus source) out whole at the kernel's rate before
  // the loop starts.
  void PullIn(double time, double phase, const LocalTimeRecord& stamp);
  ClockSource tallySource_ = ClockSource::kNone;
  // An earlier rate measured since the same setting, to check a new one by.
  struct RateMark {
    double time = 0;
    double ppm = 0;
  };
  std::optional<RateMark> rateMark_;
  bool told_ = false;
  double toldAt_ = 0;  // PC clock of the last tell
  // Bumped by each new connection: an answer to a question asked before it
  // no longer applies.
  unsigned generation_ = 0;
  std::vector<StepListener> listeners_;
  std::vector<MeasurementListener> measurementListeners_;

  FrequencyLoop loop_;
  ClockSource loopSource_ = ClockSource::kNone;
  bool loopApplied_ = false;    // a frequency of the loop's is in force
  bool adjustRefused_ = false;  // the system refused an adjustment: steps only
  bool settingFailed_ = false;
  bool wrongTime_ = false;
  bool wrongTimeTold_ = false;  // told since it was last taken, or since connecting
  DriftFile* driftFile_ = nullptr;
  bool driftWritten_ = false;
  bool driftFaultTold_ = false;  // a failed write is told once a run
  double driftWrittenAt_ = 0;   // PC clock of the last write
};
