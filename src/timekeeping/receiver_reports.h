#pragma once
#include <string>
#include <string_view>

#include "common/log_sink.h"
#include "timekeeping/receiver_state.h"

// What a receiver connection's time keeping tells of what happened: log
// lines, status texts, beeps, the texts of the receiver's fields, what it
// learned, and the material of the test dialog. It writes no window itself;
// the composition root decides where each goes.
class ReceiverReports : public LogSink {
 public:
  // A message for the status bar; it stands until the next one.
  virtual void ShowStatus(const std::string& text) = 0;
  // The state of reception this second. Shown only when it differs from the
  // state shown last, so that a message shown in between stands until the
  // state really changes.
  virtual void ShowReceptionState(const std::string& text) = 0;
  // The status bar showed other texts meanwhile (reception starting, or
  // stopped): the next state is shown whatever it is.
  virtual void ReceptionStateHidden() = 0;
  virtual void Beep() = 0;

  // The receiver's fields of the main window.
  virtual void ShowTimes(const std::string& local, const std::string& utc) = 0;
  virtual void ShowPcError(const std::string& text) = 0;
  virtual void ShowDatum(const std::string& text) = 0;
  virtual void ShowPosition(const std::string& latitude, const std::string& longitude) = 0;
  // The second's texts as received, and how many sentences it had.
  virtual void ShowSecond(const ReceiverState& rx, int sentenceCount) = 0;
  // An armed 1PPS edge ended a second, its delay after the time sentence
  // within the window or not.
  virtual void ShowMarker(bool delayOutOfRange) = 0;
  // The delay from the time sentence to the second was learned (ticks).
  virtual void DelayLearned(int ticks) = 0;
  // Reception began with usable data: what the last reception showed of the
  // edge's timing and the datum goes; with 1PPS the delay is not the user's to set.
  virtual void ReceptionBegan(bool ppsSeen) = 0;

  // The test dialog's material: every record with fields as received
  // (before its checksum is checked); every record taken; a row of the
  // 1PPS intervals; a row of the position statistics.
  virtual void RecordReceived(std::string_view record) = 0;
  virtual void RecordTaken(std::string_view record) = 0;
  virtual void IntervalRow(const std::string& row) = 0;
  virtual void PositionRow(const std::string& row) = 0;

  // A second was processed (the network client's schedule).
  virtual void SecondEnded(int minute, int second) = 0;
};
