#include "settings/settings_persistence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/fixed_receiver_line.h"

namespace {

// Every stored value, named, with what `s` holds.
std::vector<SettingsStore::Entry> StoredEntries(const Settings& s) {
  return {
      {"Port", s.Port},
      {"dSSS", s.dSSS},
      {"Receiver", s.Receiver},
      {"dSec", s.dSec},
      {"TimeZone", s.TimeZone},
      {"NtpIntv", s.NtpIntv},
      {"SyncParm", s.SyncParm},
      {"AutoAdjust", s.AutoAdjust},
      {"BaseMesg", s.BaseMesg},
      {"BeepCond", s.BeepCond},
      {"LanOpt", s.LanOpt},
      {"IsLogOut", s.IsLogOut},
      {"ServeLocalClock", s.ServeLocalClock},
      {"FreqAdjust", s.FreqAdjust},
      {"LanAccess", s.LanAccess},
      {"NtpAllow", s.NtpAllow},
      {"LogRequests", s.LogRequests},
      {"LogKeepDays", s.LogKeepDays},
      {"PpsDelayUs", s.PpsDelayUs},
      {"PpsSpreadUs", s.PpsSpreadUs},
      {"SentenceDelayMs", s.SentenceDelayMs},
      {"SentenceSpreadMs", s.SentenceSpreadMs},
      {"ServerIpAddr", s.ServerIpAddr},
      {"KeyFile", s.KeyFile},
      {"ServerKey", s.ServerKey},
      {"boudRate", s.serial.boudRate},
      {"dataBits", s.serial.dataBits},
      {"parityType", int32_t{s.serial.parityType}},
      {"stopBits", int32_t{s.serial.stopBits}},
      {"flowCntl", s.serial.flowCntl},
      {"ComDevice1", s.ComDevice[0]},
      {"ComDevice2", s.ComDevice[1]},
      {"ComDevice3", s.ComDevice[2]},
      {"ComDevice4", s.ComDevice[3]},
  };
}

// A stored text as a message shows it: at most 40 bytes, cut where a UTF-8
// character begins.
std::string Shown(const std::string& text) {
  constexpr size_t kMax = 40;
  if (text.size() <= kMax) return text;
  size_t end = kMax;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

// Whether `text` is an integer too large for the 32 bits of a setting.
bool BeyondInt32(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  if (text[first] == '+') ++first;
  if (first > last) return false;
  int64_t value = 0;
  const char* end = text.data() + last + 1;
  const auto [ptr, error] = std::from_chars(text.data() + first, end, value);
  if (ptr != end) return false;
  return error == std::errc::result_out_of_range || value < INT32_MIN || value > INT32_MAX;
}

// Reads values from the store and tells, by name, each one it does not take.
class ToldReader {
 public:
  ToldReader(SettingsStore& store, std::vector<std::string>& problems)
      : store_(store), problems_(problems), names_(store.Names()) {
    std::sort(names_.begin(), names_.end());
  }

  // The stored integer when `fits` takes it; `range` tells what fits.
  template <typename Fits>
  std::optional<int32_t> Int(const std::string& name, Fits fits, const std::string& range) {
    if (const std::optional<int32_t> v = store_.ReadInt(name)) {
      if (fits(*v)) return v;
      Tell("設定の範囲外の値を無視しました: " + name + "=" + std::to_string(*v) + " (" + range + ")");
    } else if (const std::optional<std::string> text = store_.ReadString(name)) {
      Tell(BeyondInt32(*text)
               ? "設定の範囲外の値を無視しました: " + name + "=" + Shown(*text) + " (" + range + ")"
               : "設定の数値でない値を無視しました: " + name + "=" + Shown(*text));
    } else if (Stored(name)) {
      Tell("設定の読めない値を無視しました: " + name);
    }
    return std::nullopt;
  }
  std::optional<int32_t> Int(const std::string& name, int32_t lo, int32_t hi) {
    return Int(name, [lo, hi](int32_t v) { return v >= lo && v <= hi; },
               std::to_string(lo) + ".." + std::to_string(hi));
  }
  template <typename T>
  void Ranged(const std::string& name, T& field, int32_t lo, int32_t hi) {
    if (auto v = Int(name, lo, hi)) field = static_cast<T>(*v);
  }

  // The stored text; one longer than `max` bytes is cut to it, or, when a
  // cut one would mean something else (a path), not taken.
  enum class Long { kCut, kRefused };
  std::optional<std::string> Text(const std::string& name, size_t max, Long whenLong) {
    std::optional<std::string> v = store_.ReadString(name);
    if (!v) {
      if (Stored(name)) Tell("設定の読めない値を無視しました: " + name);
      return std::nullopt;
    }
    if (v->size() <= max) return v;
    const std::string sizes = " (" + std::to_string(v->size()) + "バイト、最大" + std::to_string(max) + "バイト)";
    if (whenLong == Long::kRefused) {
      Tell("設定の長すぎる値を無視しました: " + name + sizes);
      return std::nullopt;
    }
    Tell("設定の長すぎる値を切り詰めました: " + name + sizes);
    v->resize(max);
    return v;
  }

  // Stored names that no setting has.
  void TellUnknownNames() {
    std::vector<std::string> known;
    for (const SettingsStore::Entry& e : StoredEntries(Settings{})) known.push_back(e.name);
    std::sort(known.begin(), known.end());
    for (const std::string& name : names_) {
      if (!std::binary_search(known.begin(), known.end(), name)) {
        Tell("設定の不明な項目を無視しました: " + Shown(name));
      }
    }
  }

 private:
  bool Stored(const std::string& name) const { return std::binary_search(names_.begin(), names_.end(), name); }
  void Tell(const std::string& text) { problems_.push_back(text); }

  SettingsStore& store_;
  std::vector<std::string>& problems_;
  std::vector<std::string> names_;
};

}  // namespace

SettingsLoadReport LoadSettings(SettingsStore& store, Settings& s) {
  SettingsLoadReport report;
  if (const std::optional<std::string> fault = store.ReadFault()) {
    report.unreadable = true;
    report.problems.push_back("設定ファイル " + store.Location() + " の読み込みに失敗しました(" + *fault + ")");
    return report;
  }
  if (!store.Exists()) return report;
  ToldReader read(store, report.problems);
  read.Ranged("Port", s.Port, 0, 4);
  read.Ranged("dSSS", s.dSSS, 0, 9);
  read.Ranged("Receiver", s.Receiver, 0, 4);
  const std::optional<int32_t> storedSec = read.Int("dSec", -9, 9);
  if (storedSec) s.dSec = *storedSec;
  read.Ranged("TimeZone", s.TimeZone, -13, 13);
  if (auto v = read.Int("NtpIntv", [](int32_t n) { return n >= 0 && n <= 60 && n % 5 == 0; },
                        "0..60、5の倍数")) {
    s.NtpIntv = *v;
  }
  read.Ranged("SyncParm", s.SyncParm, -9, 9);
  read.Ranged("AutoAdjust", s.AutoAdjust, 0, 1);
  read.Ranged("BaseMesg", s.BaseMesg, 0, 1);
  read.Ranged("BeepCond", s.BeepCond, 0, 2);
  read.Ranged("LanOpt", s.LanOpt, 0, 1);
  read.Ranged("IsLogOut", s.IsLogOut, 0, 1);
  read.Ranged("ServeLocalClock", s.ServeLocalClock, 0, 1);
  read.Ranged("FreqAdjust", s.FreqAdjust, 0, 1);
  read.Ranged("LanAccess", s.LanAccess, 0, 2);
  using Long = ToldReader::Long;
  s.NtpAllow = read.Text("NtpAllow", Settings::kNtpAllowMax, Long::kCut).value_or("");
  read.Ranged("LogRequests", s.LogRequests, 0, 1);
  read.Ranged("LogKeepDays", s.LogKeepDays, 1, Settings::kLogKeepDaysMax);
  read.Ranged("PpsDelayUs", s.PpsDelayUs, 0, Settings::kPpsDelayMaxUs);
  read.Ranged("PpsSpreadUs", s.PpsSpreadUs, 0, Settings::kPpsDelayMaxUs);
  read.Ranged("SentenceDelayMs", s.SentenceDelayMs, -1, Settings::kSentenceDelayMaxMs);
  read.Ranged("SentenceSpreadMs", s.SentenceSpreadMs, -1, Settings::kSentenceDelayMaxMs);
  // A missing server text reads as empty text.
  s.ServerIpAddr = read.Text("ServerIpAddr", Settings::kServerAddrMax, Long::kCut).value_or("");
  // A cut path would name another file: one too long is not taken.
  if (auto v = read.Text("KeyFile", Settings::kKeyFileMax, Long::kRefused)) s.KeyFile = *v;
  read.Ranged("ServerKey", s.ServerKey, 0, INT32_MAX);
  read.Ranged("boudRate", s.serial.boudRate, 0, SerialParams::kBaudIndexCount - 1);
  read.Ranged("dataBits", s.serial.dataBits, 0, 1);
  // The two one-byte settings are stored zero-extended and read as their low byte.
  if (auto v = read.Int("parityType", [](int32_t n) { return (n & 0xFF) <= 4; }, "0..4")) {
    s.serial.parityType = *v & 0xFF;
  }
  if (auto v = read.Int("stopBits", [](int32_t n) { return (n & 0xFF) <= 2; }, "0..2")) {
    s.serial.stopBits = *v & 0xFF;
  }
  read.Ranged("flowCntl", s.serial.flowCntl, 0, 2);
  for (size_t i = 0; i < s.ComDevice.size(); ++i) {
    // A cut path would name another device: one too long is not taken.
    const auto v = read.Text("ComDevice" + std::to_string(i + 1), Settings::kComDeviceMax, Long::kRefused);
    if (v) s.ComDevice[i] = *v;
  }
  read.TellUnknownNames();
  // A hand-written file may name a kind and still hold another second
  // correction or line: the kind's own values win, as in the dialog. For
  // "その他" a stored correction is the user's; without one it is a modern
  // receiver's.
  if (ApplyFixedReceiverLine(s.Receiver, s.dSec, s.serial)) {
    s.dSecChosen = false;
  } else {
    s.dSecChosen = storedSec.has_value();
    if (!storedSec) s.dSec = kOtherReceiverSecond;
  }
  return report;
}

bool StoreSettings(SettingsStore& store, const Settings& s, MessageBoxes& boxes) {
  const std::vector<SettingsStore::Entry> entries = StoredEntries(s);
  if (store.WriteAll(entries)) {
    boxes.Show("システムにQuorの情報を保存しました");
    return true;
  }
  // Failing silently would let the user believe the settings were kept.
  boxes.Show("システムにQuorの情報を保存できませんでした");
  return false;
}

void DeleteStoredSettings(SettingsStore& store, MessageBoxes& boxes) {
  switch (store.Delete()) {
    case SettingsStore::DeleteResult::kRemoved:
      boxes.Show("システムからQuorの情報を削除しました");
      break;
    case SettingsStore::DeleteResult::kNothingStored:
      boxes.Show("システムにQuorの情報はありませんでした");
      break;
    case SettingsStore::DeleteResult::kFailed:
      boxes.Show("システムからQuorの情報を削除できませんでした");
      break;
  }
}
