#include "app/receiver_presenter.h"

#include "common/text_format.h"

namespace {

// The test dialog's modes (RadioGroupMode).
constexpr int kSentenceRows = 0;
constexpr int kIntervalRows = 1;
constexpr int kPositionRows = 2;

}  // namespace

// The status bar is written only when the state changes, so a message shown
// in between (a refused "同期") stays until the state really changes.
void ReceiverPresenter::ShowReceptionState(const std::string& text) {
  if (text == shownState_) return;
  d_.status.ShowStatus(text);
  shownState_ = text;
}

void ReceiverPresenter::ShowTimes(const std::string& local, const std::string& utc) {
  d_.view.EditJst = local;
  d_.view.EditUtc = utc;
}

void ReceiverPresenter::ShowPosition(const std::string& latitude, const std::string& longitude) {
  d_.view.EditLat = latitude;
  d_.view.EditLong = longitude;
}

void ReceiverPresenter::ShowSecond(const ReceiverState& rx, int sentenceCount) {
  ReceiverView& v = d_.view;
  v.EditNumMsg = StrPrintf("%d", sentenceCount);
  v.EditStatus = rx.StatusText;
  v.EditNumSat = rx.SatelliteText;
  v.EditAntena = rx.AntennaText;
  v.EditGeoid = rx.GeoidText;
}

void ReceiverPresenter::ShowMarker(bool delayOutOfRange) {
  if (delayOutOfRange) {
    d_.view.LabelPpsCtr.assign(1, '?');
  } else {
    d_.view.LabelPpsCtr.clear();
  }
}

// The learned delay is shown as the milliseconds to the second it stands for.
void ReceiverPresenter::DelayLearned(int ticks) {
  if (d_.delayLearned) d_.delayLearned(ticks);
  d_.view.EditdSS = StrPrintf("%+d", ticks * 10 + 10);
}

// The test dialog stops its rows until it is shown again.
void ReceiverPresenter::ReceptionBegan(bool ppsSeen) {
  ReceiverView& v = d_.view;
  v.LabelPpsCtr.clear();
  v.LabelMapDatum.clear();
  if (ppsSeen) v.CSpinButtondSSVisible = false;
  d_.testDialog.TestDialogShown = false;
}

bool ReceiverPresenter::RowsShown(int mode) const {
  const TestDialogModel& m = d_.testDialog;
  return m.TestDialogShown && m.DisplayOn && m.RadioGroupMode == mode;
}

void ReceiverPresenter::RecordReceived(std::string_view record) {
  if (RowsShown(kSentenceRows)) d_.testDialog.AddRow(std::string(record));
}

// The records go to the log too while the dialog asks so.
void ReceiverPresenter::RecordTaken(std::string_view record) {
  if (d_.testDialog.SentencesToLog) d_.log.LogLine(std::string(record));
}

void ReceiverPresenter::IntervalRow(const std::string& row) {
  if (RowsShown(kIntervalRows)) d_.testDialog.AddRow(row);
}

void ReceiverPresenter::PositionRow(const std::string& row) {
  if (RowsShown(kPositionRows)) d_.testDialog.AddRow(row);
}

void ReceiverPresenter::SecondEnded(int minute, int second) {
  if (d_.secondEnded) d_.secondEnded(minute, second);
}
