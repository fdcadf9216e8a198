// The test dialog's list rules and handlers on a receiver connection over
// the fakes, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "app/test_dialog_actions.h"
#include "app/tick.h"
#include "app/test_dialog_handlers.h"
#include "fakes/fake_platform.h"
#include "net/ntp_packet.h"
#include "timekeeping/sentence_dispatcher.h"

namespace {

using namespace etccomm;

// A sentence that gives no fix: a fix would start the connection's time
// keeping, which closes the list until the dialog is shown again.
constexpr char kGsv[] = "$GPGSV,1,1,00*79\r\n";

// Each test starts with the app prepared, its form shown and a receiver connection made, so the
// dialog model already exists. dlg points into that connection and must be fetched again after any
// reconnect.
struct TestDialog : ::testing::Test {
  FakePlatform fake;
  App app{fake.platform};
  TestDialogModel* dlg = nullptr;  // the connection's

  void SetUp() override {
    // Preparing and showing the form come before Connect, which reads the receiver and server
    // settings set just below.
    PrepareToRun(app);
    FormShow(app);
    app.settings.Receiver = 1;  // GT-77
    app.settings.ServerIpAddr = "192.168.1.20";
    Connect(app);
    // Without a receiver there is no dialog for dlg to point at, so the test stops here.
    ASSERT_TRUE((app.Receiver() != nullptr));
    dlg = app.TestDialog();
  }
  // Bytes from the receiver, handed on by the next tick.
  void Receive(const std::string& text) {
    // The fake serial sink takes the bytes at once, but the dispatcher only handles them when
    // TickProc runs, so each Receive is one tick.
    fake.serial.sink->OnBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TickProc(app);
  }
  // "ﾃｽﾄ..." and the dialog's first showing.
  void Open() {
    // The opening handler must agree before FormShow runs. The assert ends the test if it refuses.
    ASSERT_TRUE(TestDialogOpening(*dlg));
    FormShow(*dlg);
  }
  void Close() {
    // The form closes first, then the closing handler runs. That handler copies the log checkbox
    // into SentencesToLog, as the reopening test checks.
    FormClose(*dlg);
    TestDialogClosed(*dlg);
  }
  // Copies the rows so that a whole list can be compared with one vector.
  std::vector<std::string> Rows() const { return {dlg->ListBoxMesg.begin(), dlg->ListBoxMesg.end()}; }
};

// Twenty rows go in with a cap of kMaxRows (16), so rows 1 to 4 are pushed out: the front is row 5
// and the back is row 20.
TEST_F(TestDialog, ListKeepsTheLatestSixteenRows) {
  Open();
  // Each showing starts with the display off, so one click turns it on before sentences arrive.
  ButtonPauseClick(*dlg);
  for (int i = 1; i <= 20; ++i) Receive("$GPTXT," + std::to_string(i) + "\r\n");
  ASSERT_EQ(dlg->ListBoxMesg.size(), TestDialogModel::kMaxRows);
  EXPECT_EQ(dlg->ListBoxMesg.front(), "$GPTXT,5\r\n");
  EXPECT_EQ(dlg->ListBoxMesg.back(), "$GPTXT,20\r\n");
}

TEST_F(TestDialog, SwitchingTheModeKeepsTheRowsAndNewRowsFollowIt) {
  Open();
  ButtonPauseClick(*dlg);
  Receive(kGsv);
  // After the switch, the earlier row stays but a second sentence adds none. In this mode an edge
  // adds a row and a sentence does not.
  RadioGroupModeClick(*dlg, 1);
  Receive(kGsv);
  EXPECT_EQ(Rows(), std::vector<std::string>{kGsv});
  const size_t edge[] = {0};
  // Empty text with one edge at offset 0 hands the dispatcher an edge alone. Its row shows dCnt
  // but no average yet.
  ProcessReceivedText(app.Receiver()->time, TimeKeepingLinksOf(app, *app.Receiver()), "", {}, edge);
  ASSERT_EQ(dlg->ListBoxMesg.size(), 2u);
  EXPECT_EQ(dlg->ListBoxMesg[0], kGsv);
  EXPECT_NE(dlg->ListBoxMesg[1].find("  dCnt : "), std::string::npos) << dlg->ListBoxMesg[1];
  EXPECT_EQ(dlg->ListBoxMesg[1].find("(Avr."), std::string::npos);
}

// Each showing starts with the display off; closing copies the log box.
TEST_F(TestDialog, ReopeningStartsWithTheDisplayOff) {
  Open();
  EXPECT_EQ(dlg->ButtonPauseCaption, "表示開始");
  Receive(kGsv);
  EXPECT_TRUE(dlg->ListBoxMesg.empty());
  ButtonPauseClick(*dlg);
  EXPECT_EQ(dlg->ButtonPauseCaption, "表示停止");
  Receive(kGsv);
  EXPECT_EQ(dlg->ListBoxMesg.size(), 1u);
  dlg->CheckBoxToLogFile = true;
  // Ticking the box does not switch logging on; only the close below copies it.
  EXPECT_FALSE(dlg->SentencesToLog);
  Close();
  EXPECT_FALSE(dlg->TestDialogShown);
  EXPECT_TRUE(dlg->SentencesToLog);
  Receive(kGsv);
  // sizeof kGsv counts the terminating NUL, so minus 3 drops CR, LF and NUL. The log line is the
  // sentence without its line end.
  EXPECT_EQ(app.log.MemoLog().back(), std::string(kGsv, sizeof kGsv - 3));
  // While the dialog is closed, the sentence goes to the log but not to the list.
  EXPECT_EQ(dlg->ListBoxMesg.size(), 1u);

  Open();
  EXPECT_EQ(dlg->ButtonPauseCaption, "表示開始");
  EXPECT_FALSE(dlg->DisplayOn);
  Receive(kGsv);
  EXPECT_EQ(dlg->ListBoxMesg.size(), 1u);  // the rows of the last showing stay
  ButtonPauseClick(*dlg);
  Receive(kGsv);
  EXPECT_EQ(dlg->ListBoxMesg.size(), 2u);

  // A new connection starts the dialog afresh; without one there is none.
  Disconnect(app);
  EXPECT_EQ(app.TestDialog(), nullptr);
  // The old dialog went with the old connection, so dlg must be fetched again here.
  Connect(app);
  dlg = app.TestDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->Exists);
  EXPECT_TRUE(dlg->ListBoxMesg.empty());
  EXPECT_FALSE(dlg->SentencesToLog);
  EXPECT_TRUE(dlg->CheckBoxCrLf);
}

TEST_F(TestDialog, LogOutWritesEveryRowOnceAndNothingWhenEmpty) {
  Open();
  // Revision counts the lines added to the log; comparing it before and after shows whether
  // anything was written.
  const unsigned long before = app.log.Revision();
  ButtonLogOutClick(*dlg, app);
  EXPECT_EQ(dlg->StatusBar, "書き出す情報がありません");
  EXPECT_EQ(app.log.Revision(), before);

  dlg->AddRow(kGsv);
  dlg->AddRow("12:00:00  dCnt : 10000000");
  ButtonLogOutClick(*dlg, app);
  EXPECT_EQ(dlg->StatusBar, "ログに書き出しました");
  EXPECT_TRUE(dlg->ListBoxMesg.empty());
  // Two rows give exactly two new log lines, and the list is emptied once they are written.
  ASSERT_EQ(app.log.Revision(), before + 2);
  const auto& memo = app.log.MemoLog();
  EXPECT_EQ(memo[memo.size() - 2], std::string(kGsv, sizeof kGsv - 3));  // without "\r\n"
  EXPECT_EQ(memo.back(), "12:00:00  dCnt : 10000000");
}

TEST_F(TestDialog, SendCommandWritesTheTextAndTellsTheOutcome) {
  // Each case sets the receiver's mode, the command text and the CR LF box. It then checks the
  // outcome, the bytes written and the final status text.
  const struct {
    const char* text;
    bool crLf;
    bool binary;  // a "#" line came last
    SendCommOutcome outcome;
    const char* written;  // nullptr: nothing
    const char* status;   // after the write has ended
  } cases[] = {
      {"", true, false, SendCommOutcome::kEmpty, nullptr, "コマンドを入力して下さい"},
      {"$PFEC,GPsrq", true, false, SendCommOutcome::kSent, "$PFEC,GPsrq\r\n", "コマンドを送信しました"},
      {"$PFEC,GPsrq", false, false, SendCommOutcome::kSent, "$PFEC,GPsrq", "コマンドを送信しました"},
      {"$PFEC,GPsrq", true, true, SendCommOutcome::kBinary, nullptr, "バイナリ通信中です"},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.crLf ? " crlf" : "") + (c.binary ? " binary" : ""));
    // Binary frames reach the dispatcher as "#" lines.
    ProcessReceivedText(app.Receiver()->time, TimeKeepingLinksOf(app, *app.Receiver()), c.binary ? "#1108,0,00:00:05," : kGsv);
    EXPECT_EQ(app.Receiver()->cfg.NmeaMode, !c.binary);
    // Cleared so that each case sees only its own write.
    fake.serial.written.clear();
    EditCommandChange(*dlg, c.text);
    dlg->CheckBoxCrLf = c.crLf;
    EXPECT_EQ(ButtonSendCommClick(app), c.outcome);
    // The status is checked only after the pending writes end, since the sent and failed texts
    // depend on how the write finished.
    fake.serial.CompleteAll();
    if (c.written) {
      const std::vector<uint8_t> bytes(c.written, c.written + strlen(c.written));
      EXPECT_EQ(fake.serial.written, std::vector<std::vector<uint8_t>>{bytes});
    } else {
      EXPECT_TRUE(fake.serial.written.empty());
    }
    EXPECT_EQ(dlg->StatusBar, c.status);
  }

  // A write that fails is not told as sent.
  Receive(kGsv);
  // The GSV just received returns the receiver to NMEA mode after the last, binary case. That
  // case's text is still in the box, so this send goes out.
  ASSERT_EQ(ButtonSendCommClick(app), SendCommOutcome::kSent);
  // Ending the write as failed replaces the status with the failure text.
  fake.serial.CompleteNext(false, 4);
  EXPECT_EQ(dlg->StatusBar, "コマンドを送信できませんでした!!");
}

TEST_F(TestDialog, EditCommandHoldsAtMost256Characters) {
  // The limit counts characters, not bytes: 300 letters are cut to 256.
  EditCommandChange(*dlg, std::string(300, 'A'));
  EXPECT_EQ(dlg->EditCommand, std::string(256, 'A'));
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "ｱ";  // three bytes each
  EditCommandChange(*dlg, wide);
  // 300 three-byte characters are cut to 256 characters, 768 bytes, so no character is split.
  EXPECT_EQ(dlg->EditCommand, wide.substr(0, 256 * 3));
}

TEST_F(TestDialog, SyncWithServerSendsOneRequestOnlyWhileTheClientBoxIsTicked) {
  Open();
  // While the auto sync box is unticked, the button is disabled and a click sends nothing.
  EXPECT_FALSE(dlg->ButtonSyncServEnabled);
  ButtonSyncServClick(app);
  EXPECT_TRUE(fake.udp.sent.empty());

  CheckBoxAutoSyncClick(*dlg, true);
  EXPECT_TRUE(dlg->ButtonSyncServEnabled);
  ButtonSyncServClick(app);
  ASSERT_EQ(fake.udp.sent.size(), 1u);
  const FakeUdpEndpoint::Sent& s = fake.udp.sent[0];
  EXPECT_EQ(s.host, "192.168.1.20");
  // Port 123 is NTP's. The packet is the 48-byte NTP header with its mode field, the low three
  // bits of byte 0, set to client.
  EXPECT_EQ(s.port, 123);
  EXPECT_EQ(s.tag, kSendByButton);
  ASSERT_EQ(s.bytes.size(), 48u);
  EXPECT_EQ(s.bytes[0] & 0x07, NtpPacket::kModeClient);

  // The box survives a closing; the next showing enables the button by it.
  Close();
  Open();
  EXPECT_TRUE(dlg->ButtonSyncServEnabled);
  CheckBoxAutoSyncClick(*dlg, false);
  EXPECT_FALSE(dlg->ButtonSyncServEnabled);
}

TEST_F(TestDialog, SyncWithServerWithNoServerSetSaysSoAndSendsNothing) {
  // With no address, the ticked box still enables the button, but the click only shows a message
  // box.
  app.settings.ServerIpAddr.clear();
  Open();
  CheckBoxAutoSyncClick(*dlg, true);
  ButtonSyncServClick(app);
  EXPECT_TRUE(fake.udp.sent.empty());
  EXPECT_EQ(fake.boxes.shown, std::vector<std::string>{"接続先のアドレスを指定して下さい!!"});
}

TEST_F(TestDialog, ChecksumLabelCountsDroppedSentences) {
  // The GGA below carries a checksum field that does not match its text, so it is dropped and the
  // count goes from 0 to 1.
  EXPECT_EQ(LabelChecksumText(app), "ﾁｪｯｸｻﾑ異常: 0");
  Receive("$GPGGA,120000,3540.5000,N,13945.2500,E,1,08,1.0,40.0,M,39.0,M,,*00\r\n");
  EXPECT_EQ(LabelChecksumText(app), "ﾁｪｯｸｻﾑ異常: 1");
}

}  // namespace
