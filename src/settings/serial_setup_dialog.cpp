#include "settings/serial_setup_dialog.h"

#include <algorithm>

namespace {

template <typename T, size_t N>
void Take(T& field, int item, const std::array<const char*, N>&) {
  if (item >= 0 && static_cast<size_t>(item) < N) field = static_cast<T>(item);
}

// The speed list's row of a stored index; -1 when it has none.
int BaudRow(int32_t index) {
  const auto& rows = SerialSetupDialog::kBaudRateIndexes;
  const auto it = std::find(rows.begin(), rows.end(), index);
  return it != rows.end() ? static_cast<int>(it - rows.begin()) : -1;
}

}  // namespace

SerialSetupDialog::Items SerialSetupDialog::FormShow(const SerialParams& running,
                                                     const SerialDeviceChoice& devices) {
  copy_ = running;
  device_ = devices.chosen;
  DeviceComboBoxItems.clear();
  devicePaths_.clear();
  DeviceComboBoxItems.push_back(devices.defaultPath.empty() ? "標準"
                                                            : "標準 (" + devices.defaultPath + ")");
  devicePaths_.emplace_back();
  int deviceRow = 0;
  for (const SerialDeviceEntry& d : devices.present) {
    if (d.path == device_) deviceRow = static_cast<int>(devicePaths_.size());
    DeviceComboBoxItems.push_back(d.name);
    devicePaths_.push_back(d.path);
  }
  if (!device_.empty() && deviceRow == 0) {
    deviceRow = static_cast<int>(devicePaths_.size());
    DeviceComboBoxItems.push_back(device_ + " (見つかりません)");
    devicePaths_.push_back(device_);
  }
  return {BaudRow(copy_.boudRate), copy_.dataBits, copy_.parityType, copy_.stopBits,
          copy_.flowCntl,          deviceRow};
}

void SerialSetupDialog::OKBtnClick(const Items& chosen) {
  const int row = chosen.BaudRateComboBox;
  if (row >= 0 && static_cast<size_t>(row) < kBaudRateIndexes.size()) {
    copy_.boudRate = kBaudRateIndexes[row];
  }
  Take(copy_.dataBits, chosen.DataBitsComboBox, kDataBitsItems);
  Take(copy_.parityType, chosen.parityComboBox, kParityItems);
  Take(copy_.stopBits, chosen.StopBitsComboBox, kStopBitsItems);
  Take(copy_.flowCntl, chosen.FlowCtrlComboBox, kFlowCtrlItems);
  if (chosen.DeviceComboBox >= 0 && static_cast<size_t>(chosen.DeviceComboBox) < devicePaths_.size()) {
    device_ = devicePaths_[chosen.DeviceComboBox];
  }
}
