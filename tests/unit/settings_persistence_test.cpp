/*
 * Unit tests for settings persistence, run against a fake store and a fake that records message
 * boxes. StoreSettings writes a Settings and reports success or failure in a box, and
 * DeleteStoredSettings reports whether anything was there to delete. LoadSettings fills a Settings
 * in place and returns a report. Each stored value it rejects leaves that field as it was and adds
 * one problem line naming the key and the reason. An unreadable store is skipped whole, and a
 * fixed receiver kind overrides the stored second correction and serial line.
 */
#include "settings/settings_persistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "settings/fixed_receiver_line.h"

#include "fakes/fake_platform.h"

namespace {

// With nothing stored, the load leaves a default-constructed Settings alone, so these checks pin
// down every default a first start sees.
TEST(SettingsPersistence, FirstStartGivesEveryDefault) {
  FakeSettingsStore store;
  Settings s;
  LoadSettings(store, s);
  EXPECT_EQ(s.Port, 0);
  EXPECT_EQ(s.dSSS, 3);
  EXPECT_EQ(s.Receiver, 0);
  EXPECT_EQ(s.dSec, 2);
  EXPECT_FALSE(s.dSecChosen);
  EXPECT_EQ(s.TimeZone, 9);
  EXPECT_EQ(s.NtpIntv, 10);
  EXPECT_EQ(s.SyncParm, 0);
  EXPECT_EQ(s.AutoAdjust, 1);
  EXPECT_EQ(s.BaseMesg, 0);
  EXPECT_EQ(s.BeepCond, 2);
  EXPECT_EQ(s.LanOpt, 1);
  EXPECT_EQ(s.IsLogOut, 0);
  EXPECT_EQ(s.FreqAdjust, 1);
  EXPECT_EQ(s.ServerIpAddr, "");
  // The default line is the same one the fixed kinds kJupiter and kGt77 force in the later test.
  EXPECT_EQ(s.serial, (SerialParams{0, 5, 1, 0, 0, 2}));
  EXPECT_EQ(s.ComDevice, (std::array<std::string, 4>{}));
}

TEST(SettingsPersistence, StoreThenLoadGivesEveryValueBack) {
  FakeSettingsStore store;
  FakeMessageBoxes boxes;
  Settings s;
  // The values sit at range edges (dSec -9, TimeZone -13, NtpIntv 60) so the round trip shows the
  // limits are inclusive.
  s.Port = 3; s.dSSS = 7; s.Receiver = 4; s.dSec = -9; s.TimeZone = -13; s.NtpIntv = 60;
  s.SyncParm = -3; s.AutoAdjust = 0; s.BaseMesg = 1; s.BeepCond = 0; s.LanOpt = 0; s.IsLogOut = 1;
  s.ServeLocalClock = 1;
  s.FreqAdjust = 0;
  s.LanAccess = 2; s.NtpAllow = "192.168.0.0/16 2001:db8::/32"; s.LogRequests = 0; s.LogKeepDays = 7;
  s.PpsDelayUs = 9000; s.PpsSpreadUs = 200000; s.SentenceDelayMs = 0; s.SentenceSpreadMs = 15;
  // The leading and trailing spaces must survive the round trip, so neither store nor load may
  // trim this string.
  s.ServerIpAddr = " ntp.example.jp  ";
  s.KeyFile = "/etc/quor/ntp.keys";
  // 2147483647 is the top of the 0..2147483647 range the loader checks for ServerKey.
  s.ServerKey = 2147483647;
  s.serial = SerialParams{0, 14, 0, 4, 2, 1};  // 115.2k, the last speed
  s.ComDevice = {"/dev/serial/by-id/usb-u-blox_GNSS_receiver-if00", "", "/dev/ttyUSB1", ""};
  StoreSettings(store, s, boxes);
  // ASSERT rather than EXPECT, because a failed save would make every check on the reloaded values
  // meaningless.
  ASSERT_EQ(boxes.shown, std::vector<std::string>{"システムにQuorの情報を保存しました"});
  // The count ties the number of written keys to the fields Settings has, so adding a field
  // without storing it fails here.
  EXPECT_EQ(store.values.size(), 34u);

  Settings loaded;
  const SettingsLoadReport report = LoadSettings(store, loaded);
  EXPECT_FALSE(report.unreadable);
  EXPECT_EQ(report.problems, std::vector<std::string>{});  // what Quor writes it reads without a word
  EXPECT_EQ(loaded.Port, 3); EXPECT_EQ(loaded.dSSS, 7); EXPECT_EQ(loaded.Receiver, 4);
  EXPECT_EQ(loaded.dSec, -9); EXPECT_EQ(loaded.TimeZone, -13); EXPECT_EQ(loaded.NtpIntv, 60);
  // A dSec read from the file counts as chosen for receiver 4, unlike the unchosen default seen on
  // first start.
  EXPECT_TRUE(loaded.dSecChosen);
  EXPECT_EQ(loaded.SyncParm, -3); EXPECT_EQ(loaded.AutoAdjust, 0); EXPECT_EQ(loaded.BaseMesg, 1);
  EXPECT_EQ(loaded.BeepCond, 0); EXPECT_EQ(loaded.LanOpt, 0); EXPECT_EQ(loaded.IsLogOut, 1);
  EXPECT_EQ(loaded.ServeLocalClock, 1);
  EXPECT_EQ(loaded.FreqAdjust, 0);
  EXPECT_EQ(loaded.LanAccess, 2); EXPECT_EQ(loaded.NtpAllow, "192.168.0.0/16 2001:db8::/32");
  EXPECT_EQ(loaded.LogRequests, 0); EXPECT_EQ(loaded.LogKeepDays, 7);
  EXPECT_EQ(loaded.PpsDelayUs, 9000); EXPECT_EQ(loaded.PpsSpreadUs, 200000);
  EXPECT_EQ(loaded.SentenceDelayMs, 0); EXPECT_EQ(loaded.SentenceSpreadMs, 15);
  EXPECT_EQ(loaded.ServerIpAddr, " ntp.example.jp  ");
  EXPECT_EQ(loaded.KeyFile, "/etc/quor/ntp.keys");
  EXPECT_EQ(loaded.ServerKey, 2147483647);
  EXPECT_EQ(loaded.serial, (SerialParams{0, 14, 0, 4, 2, 1}));
  EXPECT_EQ(loaded.ComDevice, s.ComDevice);
}

TEST(SettingsPersistence, DeleteTwiceGivesTheSecondMessage) {
  FakeSettingsStore store;
  FakeMessageBoxes boxes;
  StoreSettings(store, Settings{}, boxes);
  DeleteStoredSettings(store, boxes);
  // The second delete finds nothing, so a third, different message is expected after the saved and
  // deleted ones.
  DeleteStoredSettings(store, boxes);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"システムにQuorの情報を保存しました",
                                                   "システムからQuorの情報を削除しました",
                                                   "システムにQuorの情報はありませんでした"}));
  Settings s;
  s.Port = 2;
  // Port is set to 2 first so that an empty store can be seen to leave running values untouched
  // instead of resetting them to 0.
  LoadSettings(store, s);
  EXPECT_EQ(s.Port, 2);  // nothing stored: the running value stays
}

TEST(SettingsPersistence, BadStoredValuesKeepTheirDefaults) {
  FakeSettingsStore store;
  // exists must be true, or the loader treats the store as empty and reads none of these values.
  store.exists = true;
  store.values = {
      {"Port", 9},            {"dSSS", -1},          {"Receiver", std::string("1")},
      {"dSec", 10},           {"TimeZone", 14},      {"NtpIntv", 7},
      {"SyncParm", -10},      {"AutoAdjust", 2},     {"BaseMesg", std::string("x")},
      {"BeepCond", 3},        {"LanOpt", -1},        {"IsLogOut", 1000000},
      {"ServerIpAddr", 42},   {"boudRate", 20},      {"dataBits", 2},
      {"parityType", 0x105},  {"stopBits", 0x3},     {"FreqAdjust", 2},
      /* flowCntl missing */
      {"ServerKey", -1},      {"KeyFile", std::string(5000, '/')},
      {"LanAccess", 3},       {"NtpAllow", 7},       {"LogRequests", 2},
      {"LogKeepDays", 0},     {"ComDevice1", 5},
      {"ComDevice2", std::string(5000, '/')},  // too long: a cut path would name another
  };
  Settings s;
  s.Receiver = kOtherReceiver;  // a kind that fixes no line, so the line read is what is seen
  const SettingsLoadReport report = LoadSettings(store, s);
  EXPECT_EQ(s.Port, 0); EXPECT_EQ(s.dSSS, 3); EXPECT_EQ(s.Receiver, kOtherReceiver);
  // An unusable second correction is no correction: "その他" takes its own.
  EXPECT_EQ(s.dSec, kOtherReceiverSecond); EXPECT_FALSE(s.dSecChosen);
  EXPECT_EQ(s.TimeZone, 9); EXPECT_EQ(s.NtpIntv, 10); EXPECT_EQ(s.SyncParm, 0);
  EXPECT_EQ(s.AutoAdjust, 1); EXPECT_EQ(s.BaseMesg, 0); EXPECT_EQ(s.BeepCond, 2);
  EXPECT_EQ(s.LanOpt, 1); EXPECT_EQ(s.IsLogOut, 0); EXPECT_EQ(s.ServerIpAddr, "");
  EXPECT_EQ(s.ServerKey, 0); EXPECT_EQ(s.KeyFile, "");
  EXPECT_EQ(s.FreqAdjust, 1);
  EXPECT_EQ(s.LanAccess, 0); EXPECT_EQ(s.NtpAllow, ""); EXPECT_EQ(s.LogRequests, 1);
  EXPECT_EQ(s.LogKeepDays, 31);
  EXPECT_EQ(s.ComDevice, (std::array<std::string, 4>{}));
  // The one-byte values are read as their low byte (0x105 -> 5 is still out of range).
  EXPECT_EQ(s.serial, (SerialParams{0, 5, 1, 0, 0, 2}));

  // Each value not taken is told once, by its name, with why.
  EXPECT_FALSE(report.unreadable);
  // The list is compared as a whole, so its order is the loader's fixed order of keys, not the
  // order the values were written in. The missing flowCntl adds no line, and parityType is shown
  // as 261 (0x105) though the range check used its low byte 5.
  EXPECT_EQ(report.problems, (std::vector<std::string>{
                                 "設定の範囲外の値を無視しました: Port=9 (0..4)",
                                 "設定の範囲外の値を無視しました: dSSS=-1 (0..9)",
                                 "設定の数値でない値を無視しました: Receiver=1",  // text where a number belongs
                                 "設定の範囲外の値を無視しました: dSec=10 (-9..9)",
                                 "設定の範囲外の値を無視しました: TimeZone=14 (-13..13)",
                                 "設定の範囲外の値を無視しました: NtpIntv=7 (0..60、5の倍数)",
                                 "設定の範囲外の値を無視しました: SyncParm=-10 (-9..9)",
                                 "設定の範囲外の値を無視しました: AutoAdjust=2 (0..1)",
                                 "設定の数値でない値を無視しました: BaseMesg=x",
                                 "設定の範囲外の値を無視しました: BeepCond=3 (0..2)",
                                 "設定の範囲外の値を無視しました: LanOpt=-1 (0..1)",
                                 "設定の範囲外の値を無視しました: IsLogOut=1000000 (0..1)",
                                 "設定の範囲外の値を無視しました: FreqAdjust=2 (0..1)",
                                 "設定の範囲外の値を無視しました: LanAccess=3 (0..2)",
                                 "設定の読めない値を無視しました: NtpAllow",
                                 "設定の範囲外の値を無視しました: LogRequests=2 (0..1)",
                                 "設定の範囲外の値を無視しました: LogKeepDays=0 (1..3660)",
                                 "設定の読めない値を無視しました: ServerIpAddr",
                                 "設定の長すぎる値を無視しました: KeyFile (5000バイト、最大4095バイト)",
                                 "設定の範囲外の値を無視しました: ServerKey=-1 (0..2147483647)",
                                 "設定の範囲外の値を無視しました: boudRate=20 (0..14)",
                                 "設定の範囲外の値を無視しました: dataBits=2 (0..1)",
                                 "設定の範囲外の値を無視しました: parityType=261 (0..4)",
                                 "設定の範囲外の値を無視しました: stopBits=3 (0..2)",
                                 "設定の読めない値を無視しました: ComDevice1",
                                 "設定の長すぎる値を無視しました: ComDevice2 (5000バイト、最大4095バイト)",
                             }));

  // Here the low byte is 2, inside 0..4, so the same key is now taken. The same s is reused, so
  // every field rejected again keeps what the first load left.
  store.values["parityType"] = 0x102;
  store.values["ServerIpAddr"] = std::string(200, 'a');
  const SettingsLoadReport again = LoadSettings(store, s);
  EXPECT_EQ(s.serial.parityType, 2);
  // An over-long ServerIpAddr is cut to 107 bytes and kept, with a "truncated" line, unlike
  // KeyFile and ComDevice2, which are dropped. std::find is used because the other rejected values
  // are still reported.
  EXPECT_EQ(s.ServerIpAddr, std::string(107, 'a'));
  EXPECT_NE(std::find(again.problems.begin(), again.problems.end(),
                      "設定の長すぎる値を切り詰めました: ServerIpAddr (200バイト、最大107バイト)"),
            again.problems.end());
}

TEST(SettingsPersistence, NamesNoSettingHasAreToldAndTheRestIsTaken) {
  FakeSettingsStore store;
  store.exists = true;
  // Only the exact key Port is taken; a near miss, a different case and a prefixed name each count
  // as unknown.
  store.values = {{"Port", 1}, {"Prot", 2}, {"timezone", 5}, {"Extra/Port", 3}};
  Settings s;
  const SettingsLoadReport report = LoadSettings(store, s);
  EXPECT_EQ(s.Port, 1);
  EXPECT_EQ(s.TimeZone, 9);  // names are told apart by case
  // The unknown names come out in byte order of their names, where "E" and "P" sort before "t".
  EXPECT_EQ(report.problems, (std::vector<std::string>{"設定の不明な項目を無視しました: Extra/Port",
                                                       "設定の不明な項目を無視しました: Prot",
                                                       "設定の不明な項目を無視しました: timezone"}));
}

// A store that cannot be read is not used at all, even where values could
// be had from it: it is named with the reason.
TEST(SettingsPersistence, AStoreThatCannotBeReadLeavesEveryDefault) {
  FakeSettingsStore store;
  store.exists = true;
  store.values = {{"Port", 2}, {"TimeZone", -5}};
  // Setting fault makes the whole store unreadable, even though its two values are in range.
  store.fault = "3行目: 「名前=値」の形ではありません";
  Settings s;
  const SettingsLoadReport report = LoadSettings(store, s);
  EXPECT_TRUE(report.unreadable);
  // The path comes from the fake store, and the store's own reason is appended in brackets.
  EXPECT_EQ(report.problems, std::vector<std::string>{
                                 "設定ファイル /fake/Quor.conf の読み込みに失敗しました(3行目: 「名前=値」の形ではありません)"});
  EXPECT_EQ(s.Port, 0);
  EXPECT_EQ(s.TimeZone, 9);
}

TEST(SettingsPersistence, AFixedReceiverKindOverridesAHandWrittenLine) {
  // Each file names a kind and holds a second correction and a line of its
  // own (14400 baud, 7 data bits, even parity, 1.5 stop bits, hardware flow
  // control) on COM3.
  struct Case {
    int32_t kind;
    int32_t dSec;
    SerialParams serial;
  } const cases[] = {
      {kJupiter, 2, {0, 5, 1, 0, 0, 2}},
      {kGt77, 0, {0, 5, 1, 0, 0, 2}},
      {kCca370h, 0, {0, 5, 1, 0, 2, 2}},
      {kGarminStd, 1, {0, 5, 1, 0, 2, 2}},
      {kOtherReceiver, -7, {0, 7, 0, 1, 1, 0}},  // free: the file's values stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FakeSettingsStore store;
    store.exists = true;
    // The file's dSec of -7 and its hand-written line are the same for every kind, so any
    // difference in the result comes from the kind.
    store.values = {{"Port", 2},     {"Receiver", c.kind}, {"dSec", -7},     {"boudRate", 7},
                    {"dataBits", 0}, {"parityType", 1},    {"stopBits", 1}, {"flowCntl", 0}};
    Settings s;
    // PortIndex is preset to 2 so the test can show that no kind touches it.
    s.serial.PortIndex = 2;
    LoadSettings(store, s);
    EXPECT_EQ(s.Port, 2);
    EXPECT_EQ(s.Receiver, c.kind);
    EXPECT_EQ(s.dSec, c.dSec);
    SerialParams want = c.serial;
    want.PortIndex = 2;  // the port index is not the kind's to set
    EXPECT_EQ(s.serial, want);
  }
}

// The second correction from a file: "その他" keeps a stored one as the
// user's own and takes +1 without one; a fixed kind's is the kind's.
TEST(SettingsPersistence, SecondCorrectionOfOtherReceiverFromTheFile) {
  const struct {
    int32_t kind;
    std::optional<int32_t> stored;
    int32_t dSec;
    bool chosen;
  } cases[] = {
      {kOtherReceiver, std::nullopt, 1, false},
      {kOtherReceiver, 0, 0, true},
      {kOtherReceiver, 2, 2, true},
      {kOtherReceiver, -12, 1, false},  // out of range: as missing
      {kJupiter, std::nullopt, 2, false},
      {kJupiter, 0, 2, false},
      {kGarminStd, 5, 1, false},
      {kCca370h, std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    // value_or(99) only labels the trace when no dSec is stored; 99 is never written to the store.
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stored " << c.stored.value_or(99));
    FakeSettingsStore store;
    store.exists = true;
    store.values = {{"Receiver", c.kind}};
    // With no value, dSec is left out of the store entirely, which is the "missing" case.
    if (c.stored) store.values["dSec"] = *c.stored;
    Settings s;
    LoadSettings(store, s);
    // For kOtherReceiver a missing or out-of-range dSec gives 1 and not chosen, while 0 and 2 are
    // kept as chosen. A fixed kind gives its own value (kJupiter 2, kGarminStd 1, kCca370h 0)
    // whatever is stored.
    EXPECT_EQ(s.dSec, c.dSec);
    EXPECT_EQ(s.dSecChosen, c.chosen);
  }
}

TEST(SettingsPersistence, AFailedStoreIsToldNotHidden) {
  FakeSettingsStore store;
  // failWrite makes the fake store refuse writes.
  store.failWrite = true;
  FakeMessageBoxes boxes;
  StoreSettings(store, Settings{}, boxes);
  // Only the failure message appears; a failed save must not also show the "saved" message.
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"システムにQuorの情報を保存できませんでした"});
}

}  // namespace
