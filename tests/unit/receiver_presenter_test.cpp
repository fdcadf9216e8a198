#include "app/receiver_presenter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "fakes/fake_platform.h"
#include "support/recording_log.h"

namespace {

struct Presenter : ::testing::Test {
  FakePlatform fake;
  ReceiverView view;
  StatusText status;
  RecordingLog log{fake.clock};
  TestDialogModel dialog;
  ReceiverPresenter presenter{{view, status, log, fake.beeper, dialog, {}, {}}};
};

// Each kind of row reaches the test dialog only while it is shown with its
// display on and set to that kind; the sentences go to the log as the
// dialog asked when it last closed, whether it shows them or not.
TEST_F(Presenter, RowsGoToTheDialogOnlyInTheirMode) {
  const struct { bool shown, displayOn; int mode; const char* row; } cases[] = {
      {true, true, 0, "$GPGGA,1"}, {true, true, 1, "dCnt"},  {true, true, 2, "ｻﾝﾌﾟﾙ"},
      {false, true, 0, nullptr},   {true, false, 1, nullptr}, {false, false, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << c.displayOn << c.mode);
    dialog.ClearRows();
    dialog.TestDialogShown = c.shown;
    dialog.DisplayOn = c.displayOn;
    dialog.RadioGroupMode = c.mode;
    presenter.RecordReceived("$GPGGA,1");
    presenter.IntervalRow("dCnt");
    presenter.PositionRow("ｻﾝﾌﾟﾙ");
    if (c.row) {
      EXPECT_EQ(dialog.ListBoxMesg, std::deque<std::string>{c.row});
    } else {
      EXPECT_TRUE(dialog.ListBoxMesg.empty());
    }
  }
  for (bool toLog : {false, true}) {
    log.lines.clear();
    dialog.SentencesToLog = toLog;
    presenter.RecordTaken("$GPGGA,1");
    EXPECT_EQ(log.Count("$GPGGA,1"), toLog ? 1 : 0);
  }
}

// The reception state is written only when it changes, so a message shown
// in between stands; once other texts took the status bar, the state is
// written again even when it is the same.
TEST_F(Presenter, TheReceptionStateIsWrittenWhenItChanges) {
  presenter.ShowReceptionState("受信中(NMEA)");
  EXPECT_EQ(status.text, "受信中(NMEA)");
  presenter.ShowStatus("時刻校正不能");
  presenter.ShowReceptionState("受信中(NMEA)");
  EXPECT_EQ(status.text, "時刻校正不能");
  presenter.ShowReceptionState("測位不能");
  EXPECT_EQ(status.text, "測位不能");
  presenter.ShowStatus("受信が途絶えました!!");
  presenter.ReceptionStateHidden();
  presenter.ShowReceptionState("測位不能");
  EXPECT_EQ(status.text, "測位不能");
}

}  // namespace
