/*
 * Builds the device list by reading directories, never opening a device: by-id links first, sorted
 * and shown with their targets, then each numbered kind in turn, sorted by number. A directory
 * error ends that scan, so a missing directory adds nothing.
 */
#include "platform/linux/serial_device_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The number after `prefix` in a device name ("ttyUSB12" -> 12); -1 when
// the name is not the prefix and digits only.
long DeviceNumber(const std::string& name, std::string_view prefix) {
  // The bare prefix ("ttyS") or any other name gives -1; at least one character must follow the
  // prefix.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long n = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    // Checked before multiplying, so a long run of digits is rejected rather than overflowing.
    if (name[i] < '0' || name[i] > '9' || n > 1'000'000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Whether sysfs says there is no UART behind a ttyS name. Without the
// entry (another kernel, a container) the name is kept.
bool NoUartBehind(const std::string& ttyClassDir, const std::string& name) {
  std::ifstream type(ttyClassDir + "/" + name + "/type");
  int value = -1;
  // Only a readable 0 leaves the name out; a missing or unparsable file keeps it.
  return type >> value && value == 0;
}

void AddStableNames(const std::string& devDir, std::vector<SerialDeviceEntry>& out) {
  std::error_code ec;
  const fs::path dir = fs::path(devDir) / "serial" / "by-id";
  std::vector<SerialDeviceEntry> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string shown = name;
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    // A link that cannot be read is still listed, just without its target in parentheses.
    if (!linkError) shown += " (" + target.filename().string() + ")";
    found.push_back({it->path().string(), shown});
  }
  // Directory order is unspecified, so the entries are sorted to keep the list stable.
  std::sort(found.begin(), found.end(),
            [](const SerialDeviceEntry& a, const SerialDeviceEntry& b) { return a.name < b.name; });
  out.insert(out.end(), found.begin(), found.end());
}

void AddNumbered(const std::string& devDir, const std::string& ttyClassDir, std::string_view prefix,
                 std::vector<SerialDeviceEntry>& out) {
  std::error_code ec;
  std::vector<std::pair<long, std::string>> found;
  for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long number = DeviceNumber(name, prefix);
    if (number < 0) continue;
    if (prefix == "ttyS" && NoUartBehind(ttyClassDir, name)) continue;
    found.emplace_back(number, it->path().string());
  }
  // Pairs sort by number first, so ttyUSB2 comes before ttyUSB10, unlike text order.
  std::sort(found.begin(), found.end());
  // A numbered device uses its full path in both fields of its entry.
  for (const auto& [number, path] : found) out.push_back({path, path});
}

}  // namespace

std::vector<SerialDeviceEntry> ListSerialDevices(const std::string& devDir,
                                                 const std::string& ttyClassDir) {
  std::vector<SerialDeviceEntry> devices;
  AddStableNames(devDir, devices);
  // Each kind scans devDir again and is appended in this fixed order.
  for (std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    AddNumbered(devDir, ttyClassDir, prefix, devices);
  }
  return devices;
}
