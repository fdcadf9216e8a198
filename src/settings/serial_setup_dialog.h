#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "settings/serial_params.h"

// The devices one COM port may be pointed at, for the dialog's device list.
struct SerialDeviceChoice {
  std::string chosen;       // the port's device now; empty: its default
  std::string defaultPath;  // what the default opens ("/dev/ttyS0")
  std::vector<SerialDeviceEntry> present;  // the devices found
};

// "Quor - 通信条件の設定": edits a copy of the running serial parameters and
// of the COM port's device, and hands both back on "設定" (the caller then
// replaces the running ones with them).
class SerialSetupDialog {
 public:
  // The speed list, in speed order; each row's stored index is beside it in
  // kBaudRateIndexes (57.6k and 115.2k came last to the stored list).
  static constexpr std::array<const char*, SerialParams::kBaudIndexCount> kBaudRateItems = {
      "110",   "300",   "600", "1200", "2400",  "4800",   "9600", "14.4k",
      "19.2k", "38.4k", "56k", "57.6k", "115.2k", "128k", "256k"};
  static constexpr std::array<int32_t, SerialParams::kBaudIndexCount> kBaudRateIndexes = {
      0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 11, 12};
  static constexpr std::array<const char*, 2> kDataBitsItems = {"7", "8"};
  static constexpr std::array<const char*, 5> kParityItems = {"None", "Even", "Odd", "Mark", "Space"};
  static constexpr std::array<const char*, 3> kStopBitsItems = {"1", "1.5", "2"};
  static constexpr std::array<const char*, 3> kFlowCtrlItems = {"ﾊｰﾄﾞｳｪｱ", "Xon/Xoff", "なし"};

  // The items each list selects (-1: none).
  struct Items {
    int BaudRateComboBox, DataBitsComboBox, parityComboBox, StopBitsComboBox, FlowCtrlComboBox;
    int DeviceComboBox;
  };

  // Copies the running record and device; the lists show them. The device
  // list is the port's default first, then the devices present, then the
  // chosen device when it is not present (unplugged), so it is not lost
  // unseen.
  Items FormShow(const SerialParams& running, const SerialDeviceChoice& devices = {});
  // The device list's texts, set by FormShow.
  std::vector<std::string> DeviceComboBoxItems;

  // "設定": the chosen items become the copy's fields (the port index stays
  // as copied). An index outside its list keeps the copied field.
  void OKBtnClick(const Items& chosen);

  const SerialParams& Params() const { return copy_; }
  // The chosen device; empty: the port's default.
  const std::string& Device() const { return device_; }

 private:
  SerialParams copy_;
  std::string device_;
  std::vector<std::string> devicePaths_;  // beside DeviceComboBoxItems; "" = the default
};
