// "設定..." through the real windows: the settings dialog and the serial
// parameters dialog change the running settings, store them, and a restart
// over the same store loads them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app.h"
#include "fakes/fake_platform.h"
#include "platform/qt/qt_settings_store.h"
#include "ui/tformsetparm.h"
#include "ui/tmainform.h"
#include "ui/trs232setup.h"
#include "support/widget_find.h"

namespace {

// Fails at once on a missing or disabled button, since click() on a disabled button does nothing;
// an ASSERT here leaves only this helper and the test goes on.
void Click(QWidget& w, const char* name) {
  auto* b = Find<QAbstractButton>(w, name);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isEnabled()) << name;
  b->click();
}

// Acts on the modal dialog of type D below `parent` once it is shown; a
// dialog the action leaves open is cancelled, so a failing check never
// leaves the test waiting.
template <typename D>
void WhenShown(QWidget* parent, std::function<void(D&)> act) {
  // Parented to parent and polled every 10 ms; it is started before the click that opens the modal
  // dialog, and it keeps firing inside that dialog's event loop.
  auto* timer = new QTimer(parent);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, parent, [timer, parent, act] {
    D* dialog = parent->findChild<D*>();
    // Until the dialog exists and is visible, keep polling.
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before act runs, because act can itself open a nested modal dialog whose loop would
    // otherwise fire this timer again.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
    // Rejecting a dialog the action left open makes the modal loop return, so a failed check does
    // not leave the test waiting.
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
}

// The main window over the fakes, but with the real settings store in a
// directory of the test's own.
struct SettingsDialogWindows : ::testing::Test {
  // dir comes first so that path, built from it, names a file in a directory that already exists.
  QTemporaryDir dir;
  FakePlatform fake;
  QString path = dir.filePath("Quor.conf");

  // One running program over the store at path; building a second Run over the same path stands
  // for the next start. store comes before platform because platform refers to it.
  struct Run {
    Run(FakePlatform& f, const QString& path)
        : store(path),
          platform{f.clock,     f.counter, f.boxes,   f.logFile, store, f.beeper,
                   f.clipboard, f.serial,  f.network, f.udp,     f.codec, f.timers,
                   f.drift,     f.leapSeconds},
          app(platform),
          form(app) {
      form.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QtSettingsStore store;
    Platform platform;
    App app;
    TMainForm form;
  };
};

// The inner scope destroys the first run before the restarted one loads from the same file.
TEST_F(SettingsDialogWindows, ChangedAndStoredThenLoadedAtTheNextStart) {
  {
    Run run(fake, path);
    bool acted = false;
    WhenShown<TFormSetParm>(&run.form, [&](TFormSetParm& d) {
      acted = true;
      EXPECT_EQ(d.windowTitle().toStdString(), "Quor - 条件設定");
      EXPECT_EQ(Find<QLineEdit>(d, "EditMyIpAddr")->text(), "192.168.1.10");
      EXPECT_EQ(Find<QStatusBar>(d, "StatusBar")->currentMessage().toStdString(),
                SettingsDialog::kHint);
      EXPECT_EQ(Find<QComboBox>(d, "ComboBoxServerIpAddr")->count(), 6);
      EXPECT_TRUE(Find<QPushButton>(d, "ButtonSet")->isDefault());
      auto* receiver = Find<QComboBox>(d, "ComboBoxReceiver");
      QTest::keyClick(receiver, Qt::Key_Down);  // Ｊｕｐｉｔｅｒ -> GT-77
      EXPECT_EQ(receiver->currentText().toStdString(), "GT-77");
      EXPECT_EQ(Find<QLineEdit>(d, "EditdSec")->text(), "+0");
      EXPECT_FALSE(Find<QPushButton>(d, "ButtonCommParm")->isEnabled());
      // Two steps down leave " +7", which is stored and loaded as 7.
      Click(d, "CSpinButtonTimeZoneDown");
      Click(d, "CSpinButtonTimeZoneDown");
      EXPECT_EQ(Find<QLineEdit>(d, "EditTimeZone")->text(), " +7");
      // The blanks around the address are trimmed before it is stored.
      Find<QComboBox>(d, "ComboBoxServerIpAddr")->setEditText(" ntp.example.jp ");
      EXPECT_EQ(Find<QComboBox>(d, "ComboBoxLanAccess")->currentText().toStdString(),
                "自ﾈｯﾄﾜｰｸ・ﾌﾟﾗｲﾍﾞｰﾄ");
      Find<QComboBox>(d, "ComboBoxLanAccess")->setCurrentIndex(1);
      Find<QLineEdit>(d, "EditNtpAllow")->setText("10.0.0.0/8 fd00::/8");
      EXPECT_TRUE(Find<QCheckBox>(d, "CheckBoxLogRequests")->isChecked());
      Click(d, "CheckBoxLogRequests");
      // A USB adapter's 1PPS latency; the sentences keep the kind's figures.
      EXPECT_EQ(Find<QSpinBox>(d, "SpinSentenceDelay")->text().toStdString(), "受信機の種類から");
      Find<QSpinBox>(d, "SpinPpsDelay")->setValue(9000);
      Find<QSpinBox>(d, "SpinPpsSpread")->setValue(8000);
      // This box asks for the settings to be stored; without it the file is not written, as the
      // cancel test shows.
      Click(d, "CheckBoxAddregistory");
      Click(d, "ButtonSet");
      EXPECT_FALSE(d.isVisible());
    });
    // The click opens the dialog modally, and the WhenShown action runs inside it; acted proves
    // that it ran.
    Click(run.form, "ButtonParmSet");
    ASSERT_TRUE(acted);
    EXPECT_EQ(run.app.settings.PpsDelayUs, 9000);
    EXPECT_EQ(run.app.settings.PpsSpreadUs, 8000);
    // The spin's special text stands for -1, so the sentence delay falls back to the receiver
    // kind's own figures.
    EXPECT_EQ(run.app.settings.SentenceDelayMs, -1);
    EXPECT_EQ(fake.boxes.shown, std::vector<std::string>{"システムにQuorの情報を保存しました"});
    // With the zone at 7 the main window's label reads LST.
    EXPECT_EQ(Find<QLabel>(run.form, "LabelJst")->text(), "LST");
    EXPECT_EQ(run.app.settings.Receiver, 1);
    EXPECT_EQ(run.app.settings.TimeZone, 7);

    // Reads the INI file directly, to check each stored key and its value.
    QSettings conf(path, QSettings::IniFormat);
    EXPECT_EQ(conf.value("Receiver").toInt(), 1);
    EXPECT_EQ(conf.value("TimeZone").toInt(), 7);
    EXPECT_EQ(conf.value("dSec").toInt(), 0);
    EXPECT_EQ(conf.value("ServerIpAddr").toString(), "ntp.example.jp");
    EXPECT_EQ(conf.value("LanAccess").toInt(), 1);
    EXPECT_EQ(conf.value("NtpAllow").toString(), "10.0.0.0/8 fd00::/8");
    EXPECT_EQ(conf.value("LogRequests").toInt(), 0);
    EXPECT_EQ(conf.value("PpsDelayUs").toInt(), 9000);
  }
  Run restarted(fake, path);
  EXPECT_EQ(restarted.app.settings.Receiver, 1);
  EXPECT_EQ(restarted.app.settings.TimeZone, 7);
  EXPECT_EQ(restarted.app.settings.dSec, 0);
  EXPECT_EQ(restarted.app.settings.ServerIpAddr, "ntp.example.jp");
  EXPECT_EQ(Find<QLabel>(restarted.form, "LabelJst")->text(), "LST");
}

// A USB receiver on "ﾎﾟｰﾄ2" at 115.2k, chosen in the windows: the device
// list shows the port's default and the devices present, the speed list
// 115.2k in its place, and the choice is stored and loaded again. A new
// "その他" gets +1 as its second correction.
TEST_F(SettingsDialogWindows, AUsbReceiverIsChosenInTheWindowAndStored) {
  const std::string usb = "/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00";
  {
    Run run(fake, path);
    bool acted = false;
    WhenShown<TFormSetParm>(&run.form, [&](TFormSetParm& d) {
      // Down moves to ﾎﾟｰﾄ2, which is settings.Port 1 and ComDevice[1].
      QTest::keyClick(Find<QComboBox>(d, "ComboBoxPort"), Qt::Key_Down);       // ﾎﾟｰﾄ2
      QTest::keyClick(Find<QComboBox>(d, "ComboBoxReceiver"), Qt::Key_End);    // その他
      EXPECT_EQ(Find<QLineEdit>(d, "EditdSec")->text(), "+1");
      // Registered before ButtonCommParm is clicked, with the settings dialog as parent, since the
      // serial dialog opens below it.
      WhenShown<TRs232Setup>(&d, [&](TRs232Setup& s) {
        acted = true;
        auto* devices = Find<QComboBox>(s, "DeviceComboBox");
        QStringList items;
        for (int i = 0; i < devices->count(); ++i) items << devices->itemText(i);
        // The port's default comes first, then the by-id name with its tty, then the raw devices;
        // index 1 stores the full by-id path.
        EXPECT_EQ(items, (QStringList{"標準 (/dev/ttyS1)", "usb-u-blox_GNSS_receiver-if00 (ttyACM0)",
                                      "/dev/ttyACM0", "/dev/ttyS0"}));
        EXPECT_EQ(devices->currentIndex(), 0);
        devices->setCurrentIndex(1);
        auto* speeds = Find<QComboBox>(s, "BaudRateComboBox");
        // 15 speeds, with 128k right after 115.2k; for this choice boudRate holds 14.
        EXPECT_EQ(speeds->count(), 15);
        speeds->setCurrentIndex(speeds->findText("115.2k"));
        EXPECT_EQ(speeds->itemText(speeds->currentIndex() + 1), "128k");
        Click(s, "OKBtn");
      });
      Click(d, "ButtonCommParm");
      Click(d, "CheckBoxAddregistory");
      Click(d, "ButtonSet");
    });
    Click(run.form, "ButtonParmSet");
    ASSERT_TRUE(acted);
    EXPECT_EQ(run.app.settings.Port, 1);
    EXPECT_EQ(run.app.settings.ComDevice[1], usb);
    EXPECT_EQ(run.app.settings.serial.boudRate, 14);
    EXPECT_EQ(run.app.settings.dSec, 1);
    QSettings conf(path, QSettings::IniFormat);
    EXPECT_EQ(conf.value("ComDevice2").toString().toStdString(), usb);
    // Only the chosen port's device is stored, so port 1's entry stays empty.
    EXPECT_EQ(conf.value("ComDevice1").toString(), "");
    EXPECT_EQ(conf.value("boudRate").toInt(), 14);
  }
  Run restarted(fake, path);
  EXPECT_EQ(restarted.app.settings.ComDevice[1], usb);
  EXPECT_EQ(restarted.app.settings.serial.boudRate, 14);
  EXPECT_EQ(restarted.app.settings.dSec, 1);
}

// The store cannot be written, so Set keeps the dialog open with kNotStored on its status bar, and
// the Cancel after it leaves the zone and the address as they were.
TEST_F(SettingsDialogWindows, AFailedStoreKeepsTheDialogOpenAndACancelAppliesNothing) {
  ASSERT_TRUE(QDir().mkpath(path));  // a directory where the file would go
  Run run(fake, path);
  const int zone = run.app.settings.TimeZone;
  bool acted = false;
  WhenShown<TFormSetParm>(&run.form, [&](TFormSetParm& d) {
    acted = true;
    Click(d, "CSpinButtonTimeZoneDown");
    Find<QComboBox>(d, "ComboBoxServerIpAddr")->setEditText("ntp.example.jp");
    Click(d, "CheckBoxAddregistory");
    Click(d, "ButtonSet");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Find<QStatusBar>(d, "StatusBar")->currentMessage().toStdString(),
              SettingsDialog::kNotStored);
    Click(d, "ButtonCancel");
  });
  Click(run.form, "ButtonParmSet");
  ASSERT_TRUE(acted);
  // The failure is also shown once in a message box saying the information could not be stored.
  EXPECT_EQ(fake.boxes.shown,
            std::vector<std::string>{"システムにQuorの情報を保存できませんでした"});
  EXPECT_EQ(run.app.settings.TimeZone, zone);
  EXPECT_EQ(run.app.settings.ServerIpAddr, "");
}

// The serial dialog applies its choices on its own OK, so they remain after the outer Cancel; the
// malformed address is refused and the receiver stays 0.
TEST_F(SettingsDialogWindows, SerialParametersStayAfterACancelAndABadAddressKeepsTheDialogOpen) {
  Run run(fake, path);
  bool acted = false;
  WhenShown<TFormSetParm>(&run.form, [&](TFormSetParm& d) {
    QTest::keyClick(Find<QComboBox>(d, "ComboBoxReceiver"), Qt::Key_End);  // その他
    // Choosing その他 enables the second correction's spin button.
    EXPECT_TRUE(Find<QWidget>(d, "CSpinButtondSec")->isEnabled());
    WhenShown<TRs232Setup>(&d, [&](TRs232Setup& s) {
      acted = true;
      EXPECT_EQ(s.windowTitle().toStdString(), "Quor - 通信条件の設定");
      EXPECT_EQ(Find<QComboBox>(s, "BaudRateComboBox")->currentText(), "4800");
      Find<QComboBox>(s, "BaudRateComboBox")->setCurrentIndex(6);  // 9600
      Find<QComboBox>(s, "StopBitsComboBox")->setCurrentIndex(2);  // 2
      Click(s, "OKBtn");
    });
    Click(d, "ButtonCommParm");

    Find<QComboBox>(d, "ComboBoxServerIpAddr")->setEditText("ntp..example");
    Click(d, "ButtonSet");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Find<QStatusBar>(d, "StatusBar")->currentMessage().toStdString(),
              "サーバのアドレスが正しくありません!!");
    Click(d, "ButtonCancel");
  });
  Click(run.form, "ButtonParmSet");
  ASSERT_TRUE(acted);
  // The serial parameters hold the speed and stop bits chosen in the serial dialog, although the
  // outer dialog was cancelled.
  EXPECT_EQ(run.app.settings.serial, (SerialParams{0, 6, 1, 0, 2, 2}));
  EXPECT_EQ(run.app.settings.Receiver, 0);
  EXPECT_EQ(run.app.settings.ServerIpAddr, "");
  // No file exists at all, so nothing was stored through either dialog.
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
