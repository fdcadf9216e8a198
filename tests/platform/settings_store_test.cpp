#include "platform/qt/qt_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <functional>

#include "platform/qt/settings_file_check.h"

#include "fakes/fake_platform.h"
#include "settings/fixed_receiver_line.h"
#include "settings/settings_persistence.h"

namespace {

struct StoreFile : ::testing::Test {
  QString path;
  void SetUp() override {
    path = QDir::tempPath() + QString("/quor-store-%1/Quor.conf").arg(getpid());
    QFile::remove(path);
  }
  void TearDown() override { QDir(QDir::tempPath() + QString("/quor-store-%1").arg(getpid())).removeRecursively(); }
  void WriteRaw(const char* text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
};

TEST_F(StoreFile, RoundTripThroughTheFile) {
  QtSettingsStore store(path);
  FakeMessageBoxes boxes;
  EXPECT_FALSE(store.Exists());
  Settings s;
  s.Port = 2; s.Receiver = kOtherReceiver; s.TimeZone = -5; s.SyncParm = -9; s.IsLogOut = 1;
  s.ServerIpAddr = " a, b=c;\"x\" 日本 ";
  s.serial = SerialParams{0, 11, 0, 3, 1, 0};
  StoreSettings(store, s, boxes);
  EXPECT_TRUE(store.Exists());

  QtSettingsStore reopened(path);
  Settings loaded;
  LoadSettings(reopened, loaded);
  EXPECT_EQ(loaded.Port, 2);
  EXPECT_EQ(loaded.TimeZone, -5);
  EXPECT_EQ(loaded.SyncParm, -9);
  EXPECT_EQ(loaded.IsLogOut, 1);
  EXPECT_EQ(loaded.ServerIpAddr, s.ServerIpAddr);
  EXPECT_EQ(loaded.serial, s.serial);

  DeleteStoredSettings(reopened, boxes);
  DeleteStoredSettings(reopened, boxes);
  EXPECT_EQ(boxes.shown.back(), "システムにQuorの情報はありませんでした");
  EXPECT_FALSE(reopened.Exists());
}

TEST_F(StoreFile, HandEditedFileWithBadValuesLoadsDefaultsAndNamesThem) {
  WriteRaw("; written by hand\n# so is this\n#Port=4\n[General]\nPort=COM3\nReceiver=9\n"
           "dSec=99999999999\nTimeZone=-5\nServerIpAddr=a, b\nboudRate=20\nstopBits=1\nProt=1\n"
           "NtpAllow=192.168.0.0/16, fd00::/8\n[Extra]\nPort=2\n");
  QtSettingsStore store(path);
  Settings s;
  s.Receiver = kOtherReceiver;  // a kind that fixes no line, so the line read is what is seen
  const SettingsLoadReport report = LoadSettings(store, s);
  EXPECT_FALSE(report.unreadable);
  EXPECT_EQ(s.Port, 0);
  EXPECT_EQ(s.Receiver, kOtherReceiver);
  EXPECT_EQ(s.dSec, kOtherReceiverSecond);  // no usable one: "その他" takes its own
  EXPECT_EQ(s.TimeZone, -5);       // the good value is taken
  // Unquoted commas make a list of the INI value: it is read as one text,
  // so that an access list is never lost (which would answer everyone).
  EXPECT_EQ(s.ServerIpAddr, "a, b");
  EXPECT_EQ(s.NtpAllow, "192.168.0.0/16, fd00::/8");
  EXPECT_EQ(s.serial.boudRate, 5);
  EXPECT_EQ(s.serial.stopBits, 1);
  // The "#" line is a comment, not a stored name.
  EXPECT_EQ(report.problems, (std::vector<std::string>{
                                 "設定の数値でない値を無視しました: Port=COM3",
                                 "設定の範囲外の値を無視しました: Receiver=9 (0..4)",
                                 "設定の範囲外の値を無視しました: dSec=99999999999 (-9..9)",
                                 "設定の範囲外の値を無視しました: boudRate=20 (0..14)",
                                 "設定の不明な項目を無視しました: Extra/Port",
                                 "設定の不明な項目を無視しました: Prot",
                             }));
}

// A file that cannot be read, or with a line QSettings would misread, is
// not used at all: every setting keeps its default and the file is named
// with the reason.
TEST_F(StoreFile, AFileThatCannotBeReadIsNamedWithTheReason) {
  const struct {
    const char* name;
    std::function<void(StoreFile&)> make;
    const char* reason;
  } cases[] = {
      {"a line without =", [](StoreFile& f) { f.WriteRaw("[General]\nTimeZone=-5\nPort 4\n"); },
       "3行目: 「名前=値」の形ではありません"},
      {"Shift-JIS text", [](StoreFile& f) { f.WriteRaw("[General]\nTimeZone=-5\nServerIpAddr=\x93\xfa\x96\x7b\n"); },
       "3行目: UTF-8でない文字があります"},
      {"a directory", [](StoreFile& f) { QDir().mkpath(f.path); }, "ファイルでなくディレクトリです"},
      {"a pipe", [](StoreFile& f) {
         QDir().mkpath(QFileInfo(f.path).absolutePath());
         ASSERT_EQ(mkfifo(f.path.toLocal8Bit().constData(), 0600), 0);
       }, "通常のファイルではありません"},
      {"a link to nothing", [](StoreFile& f) {
         QDir().mkpath(QFileInfo(f.path).absolutePath());
         ASSERT_TRUE(QFile::link(f.path + ".gone", f.path));
       }, "リンク先のファイルがありません"},
      {"too large", [](StoreFile& f) {
         f.WriteRaw(("[General]\nTimeZone=-5\n; " + std::string(kSettingsFileMaxBytes, 'x') + "\n").c_str());
       }, "大きすぎます"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    c.make(*this);
    QtSettingsStore store(path);
    Settings s;
    const SettingsLoadReport report = LoadSettings(store, s);
    EXPECT_TRUE(report.unreadable);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].rfind("設定ファイル " + path.toStdString() + " の読み込みに失敗しました(" + c.reason, 0), 0u)
        << report.problems[0];
    EXPECT_EQ(s.TimeZone, 9);
  }
  // A file its reader may not open (root may open anything).
  if (geteuid() != 0) {
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    WriteRaw("[General]\nTimeZone=-5\n");
    QFile::setPermissions(path, QFile::WriteOwner);
    QtSettingsStore store(path);
    EXPECT_EQ(store.ReadFault(), "読み取りの権限がありません");
  }
}

TEST(SettingsText, EachLineQSettingsWouldMisreadIsFoundByItsNumber) {
  const struct {
    const char* text;
    std::optional<std::string> fault;
  } cases[] = {
      {"", std::nullopt},
      {"[General]\nPort=1\n", std::nullopt},
      {"Port=1", std::nullopt},  // the main section needs no header, nor the last line its end
      {"; a\n# b\n\n  [General]  \r\n Port = 1 \r\n", std::nullopt},
      {"[General]\nServerIpAddr=a\\\nb c\nPort=1\n", std::nullopt},  // "\" goes on in the next line
      {"[General]\nServerIpAddr=日本\n", std::nullopt},
      {"[General\nPort=1\n", "1行目: 「]」がありません"},
      {"[]\n", "1行目: []の中に名前がありません"},
      {"[General]\n=5\n", "2行目: 「=」の前に名前がありません"},
      {"[General]\nPort=1\\\nx\ny\n", "4行目: 「名前=値」の形ではありません"},
      {"\xEF\xBB\xBF[General]\n", "1行目: 先頭にBOMがあります(BOMなしのUTF-8で保存して下さい)"},
      {"[General]\nA=\xC3\n", "2行目: UTF-8でない文字があります"},  // a character cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingsTextFault(QByteArray(c.text)), c.fault);
  }
}

TEST_F(StoreFile, AnUnwritableStoreReportsFailure) {
  QtSettingsStore store("/proc/quor-cannot-write/Quor.conf");
  FakeMessageBoxes boxes;
  StoreSettings(store, Settings{}, boxes);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"システムにQuorの情報を保存できませんでした"});
}

// A removal that fails must say so: the store stays and loads at the next start.
TEST_F(StoreFile, ARemovalThatFailsSaysSoAndTheStoreStays) {
  ASSERT_TRUE(QDir().mkpath(path + "/inside"));  // Quor.conf is a directory
  QtSettingsStore store(path);
  FakeMessageBoxes boxes;
  DeleteStoredSettings(store, boxes);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"システムからQuorの情報を削除できませんでした"});
  EXPECT_TRUE(QFileInfo(path).isDir());

  // A settings directory that cannot be written (root would ignore this).
  QDir(path).removeRecursively();
  WriteRaw("[General]\nTimeZone=-5\n");
  const QString dir = QFileInfo(path).absolutePath();
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
  if (geteuid() != 0) {
    boxes.shown.clear();
    DeleteStoredSettings(store, boxes);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"システムからQuorの情報を削除できませんでした"});
    Settings s;
    LoadSettings(store, s);
    EXPECT_EQ(s.TimeZone, -5);
  }
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
