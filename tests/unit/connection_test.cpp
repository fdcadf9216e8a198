/*
 * Exercises connecting the app to a receiver and disconnecting it, all on a fake platform. It
 * checks the button states, captions, status bar and log lines, the serial line that is opened,
 * the network schedule, how open failures are reported, the lost-port path and the check on the
 * network server address. The fixture builds an App on the fake with its clock fixed, and runs
 * PrepareToRun then FormShow, so every test starts from a shown, offline form. Now() reads the
 * five enabled flags from Controls() into Buttons, so one comparison checks them all.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "app/tick.h"
#include "fakes/fake_platform.h"
#include "common/time_arithmetic.h"

namespace {

struct Connection : ::testing::Test {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 57, 10)};  // 12:57:10 local
  App app{fake.platform};
  void SetUp() override {
    PrepareToRun(app);
    FormShow(app);
  }
  // Defaulted equality compares all five flags in declaration order, which Now() fills in the same
  // order.
  struct Buttons {
    bool sync, send, test, parm, tray;
    bool operator==(const Buttons&) const = default;
  };
  Buttons Now() const {
    const MainControls v = app.Controls();
    return {v.ButtonSyncPCEnabled, v.ButtonSendCommEnabled, v.ButtonTestDlgEnabled,
            v.ButtonParmSetEnabled, v.ButtonToTaskTrayEnabled};
  }
};

TEST_F(Connection, ReceiverConnectAndDisconnect) {
  Connect(app);
  EXPECT_TRUE(app.Connected());
  EXPECT_EQ(app.Controls().ButtonConnectCaption, "切断(&G)");
  EXPECT_EQ(app.view.StatusBar, "接続しました");
  EXPECT_EQ(app.log.MemoLog().back(), "12:57:10  受信機への接続要求");
  EXPECT_TRUE((Now() == Buttons{false, false, true, false, true}));
  ASSERT_NE(app.TestDialog(), nullptr);
  EXPECT_TRUE(app.TestDialog()->Exists);
  EXPECT_TRUE((app.Receiver() != nullptr));
  // Default settings open port index 0 at 4800 baud, 8 data bits, no parity, one stop bit, no flow
  // control, with an empty device string.
  EXPECT_TRUE(fake.serial.lastLine == (SerialLine{0, 4800, 8, SerialParity::None, SerialStopBits::One,
                                                SerialFlowControl::None, ""}));
  EXPECT_EQ(app.client.schedule.NextNtpMinute, 0);  // minute 57 -> 0
  // Until the first edge, the served time is the PC's.
  EXPECT_EQ(app.servedReference.Time(), std::floor(fake.time.Now()));
  EXPECT_TRUE(ButtonToTaskTrayClick(app));

  Disconnect(app);
  EXPECT_FALSE(app.Connected());
  EXPECT_EQ(app.Controls().ButtonConnectCaption, "接続(&G)");
  EXPECT_EQ(app.view.StatusBar, "オフライン、ＰＣの時刻を表示中");
  EXPECT_EQ(app.log.MemoLog().back(), "12:57:10  接続終了");
  EXPECT_TRUE((Now() == Buttons{true, false, false, true, false}));
  EXPECT_EQ(app.TestDialog(), nullptr);
  EXPECT_FALSE((app.Receiver() != nullptr));
  // Disconnect closes the port exactly once and leaves it closed.
  EXPECT_EQ(fake.serial.closeCount, 1);
  EXPECT_FALSE(fake.serial.IsOpen());
}

// A connection starts its own state: the served time is the PC's, counted
// from this moment (no count left from an earlier run), and a "同期" asked
// for while connected does not outlive the connection.
TEST_F(Connection, EachConnectionStartsAfresh) {
  // The counter is given a known setup, so Connect's served reference can be checked against the
  // reading it takes at that moment.
  fake.counter.Configure(10'000'000, 123456789.0);
  Connect(app);
  EXPECT_EQ(app.servedReference.Count(), fake.counter.ReadCounter());
  SyncNow(app);
  EXPECT_TRUE(app.tick.ClockSetPending);
  app.Receiver()->time.pps.MarkPulseSeen();
  Disconnect(app);
  EXPECT_FALSE(app.tick.ClockSetPending);
  // Twenty offline ticks with the pending set cleared never touch the fake clock.
  for (int i = 0; i < 20; ++i) TickProc(app);
  EXPECT_EQ(fake.clock.setCount, 0);  // the offline tick rounds nothing

  Connect(app);
  EXPECT_FALSE(app.Receiver()->time.pps.PpsSeen());
  EXPECT_TRUE(app.Receiver()->time.timing.DataWait.Running());
}

TEST_F(Connection, NextNetworkMinute) {
  // The next minute is the next multiple of 5 strictly after the current one, with 60 wrapping to
  // 0: 54 gives 55, 55 gives 0, 0 gives 5.
  const struct { int minute, next; } cases[] = {{57, 0}, {55, 0}, {54, 55}, {0, 5}, {4, 5}};
  for (const auto& c : cases) {
    // Each case reconnects, because the schedule is worked out at Connect from the PC time.
    fake.time.SetPc(ReceiverTimeToNtpSeconds(2025, 12, 29, 3, c.minute, 0));
    Connect(app);
    EXPECT_EQ(app.client.schedule.NextNtpMinute, c.next) << c.minute;
    Disconnect(app);
  }
}

TEST_F(Connection, PortFailuresStayConnectedUntilTheUserDisconnects) {
  // An open failure keeps the app connected, shows no system-error box and tries no baud speeds.
  fake.serial.result = SerialPort::OpenResult::OpenFailed;
  fake.serial.failure = {SerialOpenFailure::Reason::kNoDevice, "/dev/ttyS0", ""};
  const std::string failed = "接続に失敗!!(/dev/ttyS0がありません)";
  Connect(app);
  EXPECT_TRUE(app.Connected());
  EXPECT_EQ(app.view.StatusBar, failed);
  EXPECT_TRUE(fake.boxes.systemErrors.empty());
  EXPECT_TRUE(fake.serial.speeds.empty());
  // The tick reports the silence after 101 ticks, and again 101 later.
  for (int i = 0; i < 100; ++i) TickProc(app);
  // After 100 ticks the failure text is still shown; the 101st tick replaces it.
  EXPECT_EQ(app.view.StatusBar, failed);
  TickProc(app);
  EXPECT_EQ(app.view.StatusBar, "12:57:10  受信できません!!");
  EXPECT_TRUE(fake.serial.speeds.empty());  // no port, no speeds to try
  Disconnect(app);
  EXPECT_FALSE(app.Connected());

  // ConfigureFailed takes another path than OpenFailed: the OS error text goes to a system-error
  // box as well as to the status bar.
  fake.serial.result = SerialPort::OpenResult::ConfigureFailed;
  fake.serial.failure = {};
  Connect(app);
  EXPECT_EQ(fake.boxes.systemErrors, std::vector<std::string>{"Invalid argument"});
  EXPECT_EQ(app.view.StatusBar, "接続に失敗!!(/dev/ttyS0: Invalid argument)");
  Disconnect(app);
  EXPECT_EQ(app.view.StatusBar, "オフライン、ＰＣの時刻を表示中");
}

// A failed open names the device and why in the status bar, and the log
// line adds what to do.
TEST_F(Connection, OpenFailuresSayWhyAndWhatToDo) {
  using R = SerialOpenFailure::Reason;
  // Each reason has its own status text, and the log line adds advice. With a group name,
  // kNoAccess advises joining that group; without one it gives a generic permission hint. kOther
  // adds nothing, and an empty device leaves only the bare failure text.
  const struct {
    SerialOpenFailure failure;
    const char* status;
    const char* log;
  } cases[] = {
      {{R::kNoDevice, "/dev/ttyUSB0", ""},
       "接続に失敗!!(/dev/ttyUSB0がありません)",
       "接続に失敗!!(/dev/ttyUSB0がありません) 受信機のつなぎ方と、通信条件のﾃﾞﾊﾞｲｽを確かめて下さい"},
      {{R::kNoAccess, "/dev/ttyUSB0", "dialout"},
       "接続に失敗!!(/dev/ttyUSB0を使う権限がありません)",
       "接続に失敗!!(/dev/ttyUSB0を使う権限がありません) ユーザをdialoutグループに加えて下さい: "
       "sudo usermod -aG dialout $USER (ログインし直すと有効になります)"},
      {{R::kNoAccess, "/dev/ttyS1", ""},
       "接続に失敗!!(/dev/ttyS1を使う権限がありません)",
       "接続に失敗!!(/dev/ttyS1を使う権限がありません) ﾃﾞﾊﾞｲｽの権限を確かめて下さい"},
      {{R::kInUse, "/dev/ttyACM0", ""},
       "接続に失敗!!(/dev/ttyACM0は他のプログラムが使用中です)",
       "接続に失敗!!(/dev/ttyACM0は他のプログラムが使用中です) "
       "そのプログラムを終えるか、通信条件で別のﾃﾞﾊﾞｲｽを選んで下さい"},
      {{R::kOther, "/dev/ttyS2", ""},
       "接続に失敗!!(/dev/ttyS2: Invalid argument)", "接続に失敗!!(/dev/ttyS2: Invalid argument)"},
      {{R::kOther, "", ""}, "接続に失敗!!", "接続に失敗!!"},  // no device for the port
  };
  fake.serial.result = SerialPort::OpenResult::OpenFailed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    fake.serial.failure = c.failure;
    Connect(app);
    EXPECT_EQ(app.view.StatusBar, c.status);
    // Log lines are prefixed with the fake's local time and two spaces.
    EXPECT_EQ(app.log.MemoLog().back(), std::string("12:57:10  ") + c.log);
    Disconnect(app);
  }
}

// The device chosen for the port is the one opened; the other ports keep
// their own.
TEST_F(Connection, TheChosenDeviceOfThePortIsOpened) {
  // ComDevice holds one device per port. Port 0's entry is empty, so its line gets an empty
  // device, while port 1 opens its own entry.
  app.settings.ComDevice = {"", "/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00", "", ""};
  Connect(app);
  EXPECT_EQ(fake.serial.lastLine.device, "");
  Disconnect(app);
  app.settings.Port = 1;
  Connect(app);
  EXPECT_EQ(fake.serial.lastLine.portIndex, 1);
  EXPECT_EQ(fake.serial.lastLine.device, "/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00");
}

TEST_F(Connection, NetworkServerAddressIsChecked) {
  // With the network port and an empty server address, a message box is shown and nothing
  // connects.
  app.settings.Port = kNetworkPort;
  Connect(app);
  EXPECT_EQ(fake.boxes.shown, std::vector<std::string>{"接続先のアドレスを指定して下さい!!"});
  // Any of the PC's own addresses, IPv6 ones in any spelling too.
  for (const char* own : {"192.168.1.10", "2001:db8:1::10", "2001:DB8:1:0::10", "fe80::10%eth0"}) {
    // Each spelling is rejected: IPv4, IPv6 with upper case and a written zero group, and
    // link-local with a zone.
    app.settings.ServerIpAddr = own;
    Connect(app);
    EXPECT_EQ(fake.boxes.shown.back(), "ＩＰアドレスが重複しています!!") << own;
    EXPECT_FALSE(app.Connected()) << own;
  }
  app.settings.ServerIpAddr = "ntp.example.jp";
  Connect(app);
  EXPECT_TRUE(app.Connected());
  // One box for the empty address plus four for the duplicates; the host name adds none.
  EXPECT_EQ(fake.boxes.shown.size(), 5u);
}

TEST_F(Connection, LostPortIsShownAndDisconnectStillWorks) {
  Connect(app);
  // Reported twice, but the log counted below holds the note only once.
  fake.serial.sink->OnNoModemLines();
  fake.serial.sink->OnNoModemLines();
  int noted = 0;
  for (const auto& line : app.log.MemoLog()) noted += line.find("1PPS信号は使えません") != std::string::npos;
  EXPECT_EQ(noted, 1);
  fake.serial.sink->OnBytesDropped(65536);
  EXPECT_EQ(app.log.MemoLog().back(), "12:57:10  受信データが多すぎるため破棄しました(65536 バイト)");
  // After a lost port the status bar says so, yet Disconnect still works and closes the port once.
  fake.serial.sink->OnPortLost("Input/output error");
  EXPECT_NE(app.view.StatusBar.find("受信機のポートが失われました"), std::string::npos);
  Disconnect(app);
  EXPECT_FALSE(app.Connected());
  EXPECT_EQ(fake.serial.closeCount, 1);
}

}  // namespace
