#pragma once
// A receiver connection's time keeping on the fakes, without the rest of the
// program: its state, the settings, the discipline and the rest it works
// with, and the presenter that fills the view, the status bar, the log and
// the test dialog.
#include <optional>
#include <string>
#include <vector>

#include "app/receiver_presenter.h"
#include "app/step_question_box.h"
#include "fakes/fake_platform.h"
#include "support/recording_log.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

struct ReceiverTimeWorld {
  explicit ReceiverTimeWorld(double startNtp = 3'976'000'000.0) : fake(startNtp) { Reconnect(); }

  FakePlatform fake;
  Settings settings;
  ReceiverView view;
  ReceiverConfig cfg;
  TestDialogModel testDialog;
  RecordingLog log{fake.clock};
  bool clockSetPending = false;
  CounterScale counterScale{fake.counter};
  StatusText status;  // the status bar, as the presenter and the discipline show it
  StepQuestionBox stepQuestions{fake.boxes};
  ClockDiscipline discipline{{settings, fake.clock, counterScale, log, stepQuestions, status}};
  BurstDelay burstDelay;
  LeapSecondSchedule leaps{fake.leapSeconds, log};
  std::optional<ReceiverTimeState> time;
  std::optional<ReceiverPresenter> presenter;

  // A new connection's time keeping, with the settings as they are now.
  ReceiverTimeState& Reconnect() {
    discipline.UseTimeZone(settings.TimeZone);
    discipline.ForgetClockCheck();
    burstDelay.UseKind(static_cast<ReceiverKind>(settings.Receiver));
    presenter.emplace(ReceiverPresenterDeps{view, status, log, fake.beeper, testDialog, {},
                                            [this](int ticks) { settings.dSSS = ticks; }});
    return time.emplace(settings);
  }
  ReceiverTimeState& st() { return *time; }
  TimeKeepingLinks links() {
    return {settings, cfg, fake.clock, counterScale, discipline, burstDelay, leaps, clockSetPending, *presenter};
  }
};
