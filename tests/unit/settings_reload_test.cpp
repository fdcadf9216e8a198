#include "app/settings_reload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"

namespace {

int CountMemo(const App& app, const std::string& text) {
  int n = 0;
  for (const std::string& line : app.log.MemoLog()) n += line.find(text) != std::string::npos;
  return n;
}

// A running service told to read its settings again: what changed in the
// store since it was read is taken, the key file is read again, and the
// connection is made again only when what it was made with changed.
TEST(SettingsReload, TakesTheStoreAndReconnectsOnlyForTheConnection) {
  char dir[] = "/tmp/quor-reload.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string keys = std::string(dir) + "/ntp.keys";
  std::ofstream(keys) << "1 MD5 first-secret\n";
  ASSERT_EQ(chmod(keys.c_str(), 0600), 0);

  FakePlatform fake{ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 0, 0)};
  fake.store.exists = true;
  fake.store.values["Port"] = int32_t{0};
  App app{fake.platform};
  PrepareToRun(app);
  Settings taken = app.settings;
  StartRunning(app);
  Connect(app);
  ASSERT_TRUE(app.Receiver());
  EXPECT_EQ(fake.serial.openCount, 1);
  app.settings.serial.boudRate = 7;  // a speed the hunt found, running only

  // Not the connection's: taken while the receiver stays connected on its line.
  fake.store.values["NtpIntv"] = int32_t{30};
  fake.store.values["KeyFile"] = keys;
  ReloadServiceSettings(app, taken);
  EXPECT_EQ(app.settings.NtpIntv, 30);
  EXPECT_EQ(app.keys.Size(), 1u);
  EXPECT_EQ(fake.serial.openCount, 1);
  EXPECT_TRUE(app.Receiver());
  EXPECT_EQ(app.settings.serial.boudRate, 7);
  EXPECT_EQ(CountMemo(app, "設定を読み直しました"), 1);
  EXPECT_EQ(CountMemo(app, "接続終了"), 0);

  // The key file's contents changed: read again even with the same name.
  std::ofstream(keys, std::ios::app) << "2 SHA1 second-secret\n";
  ReloadServiceSettings(app, taken);
  EXPECT_EQ(app.keys.Size(), 2u);

  // The receiver kind changed: the connection is made again with it.
  fake.store.values["Receiver"] = int32_t{4};
  ReloadServiceSettings(app, taken);
  EXPECT_EQ(app.settings.Receiver, 4);
  EXPECT_EQ(CountMemo(app, "設定を読み直しました(接続し直します)"), 1);
  EXPECT_EQ(CountMemo(app, "接続終了"), 1);
  EXPECT_EQ(fake.serial.openCount, 2);
  EXPECT_TRUE(app.Receiver());
  EXPECT_EQ(taken.Receiver, 4);

  std::remove(keys.c_str());
  rmdir(dir);
}

// Reading again tells what is wrong with the store; a store that cannot be
// read at all leaves the service as it runs, never on the defaults.
TEST(SettingsReload, AStoreThatCannotBeReadChangesNothing) {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 0, 0)};
  fake.store.exists = true;
  fake.store.values = {{"Port", int32_t{1}}, {"NtpIntv", int32_t{30}}};
  App app{fake.platform};
  PrepareToRun(app);
  Settings taken = app.settings;
  StartRunning(app);
  Connect(app);
  ASSERT_TRUE(app.Receiver());

  fake.store.values["Port"] = int32_t{0};
  fake.store.fault = "2行目: 「名前=値」の形ではありません";
  ReloadServiceSettings(app, taken);
  EXPECT_EQ(CountMemo(app, "設定ファイル /fake/Quor.conf の読み込みに失敗しました(2行目: 「名前=値」の形ではありません)"), 1);
  EXPECT_EQ(CountMemo(app, "設定を読み直せません(今の設定のまま動作します)"), 1);
  EXPECT_EQ(CountMemo(app, "設定を読み直しました"), 0);
  EXPECT_EQ(app.settings.Port, 1);
  EXPECT_EQ(app.settings.NtpIntv, 30);
  EXPECT_EQ(taken.Port, 1);
  EXPECT_EQ(fake.serial.openCount, 1);
  EXPECT_TRUE(app.Receiver());

  // Fixed, with a name no setting has: told, and the rest is taken.
  fake.store.fault.reset();
  fake.store.values["Prot"] = int32_t{4};
  fake.store.values["NtpIntv"] = int32_t{15};
  ReloadServiceSettings(app, taken);
  EXPECT_EQ(CountMemo(app, "設定の不明な項目を無視しました: Prot"), 1);
  EXPECT_EQ(app.settings.NtpIntv, 15);
  EXPECT_EQ(app.settings.Port, 0);
}

}  // namespace
