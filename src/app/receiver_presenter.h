#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app/receiver_view.h"
#include "app/test_dialog_model.h"
#include "common/log_sink.h"
#include "common/status_sink.h"
#include "platform/beeper.h"
#include "timekeeping/receiver_reports.h"

// Where what a receiver connection's time keeping tells goes: the
// receiver's fields of the main window, its status bar, the log, the beep,
// and the rows of the connection's test dialog.
struct ReceiverPresenterDeps {
  ReceiverView& view;
  StatusSink& status;
  LogSink& log;
  Beeper& beeper;
  TestDialogModel& testDialog;
  // Told at the end of each processed second (the test dialog's client asks
  // its server on schedule there).
  std::function<void(int minute, int second)> secondEnded;
  // Told when the delay from the time sentence to the second was learned
  // (ticks), before it is shown: whoever wired the presenter keeps it.
  std::function<void(int ticks)> delayLearned;
};

class ReceiverPresenter : public ReceiverReports {
 public:
  explicit ReceiverPresenter(const ReceiverPresenterDeps& deps) : d_(deps) {}

  void LogLine(const std::string& text) override { d_.log.LogLine(text); }
  void LogWithPcTime(const std::string& message) override { d_.log.LogWithPcTime(message); }
  void ShowStatus(const std::string& text) override { d_.status.ShowStatus(text); }
  void ShowReceptionState(const std::string& text) override;
  void ReceptionStateHidden() override { shownState_.clear(); }
  void Beep() override { d_.beeper.Beep(); }

  void ShowTimes(const std::string& local, const std::string& utc) override;
  void ShowPcError(const std::string& text) override { d_.view.EditPcErr = text; }
  void ShowDatum(const std::string& text) override { d_.view.LabelMapDatum = text; }
  void ShowPosition(const std::string& latitude, const std::string& longitude) override;
  void ShowSecond(const ReceiverState& rx, int sentenceCount) override;
  void ShowMarker(bool delayOutOfRange) override;
  void DelayLearned(int ticks) override;
  void ReceptionBegan(bool ppsSeen) override;

  void RecordReceived(std::string_view record) override;
  void RecordTaken(std::string_view record) override;
  void IntervalRow(const std::string& row) override;
  void PositionRow(const std::string& row) override;

  void SecondEnded(int minute, int second) override;

 private:
  // The test dialog shows rows of `mode` now.
  bool RowsShown(int mode) const;

  ReceiverPresenterDeps d_;
  // The reception state the status bar showed last ("": none since other
  // texts took it).
  std::string shownState_;
};
