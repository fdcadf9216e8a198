// The serial devices offered for choosing, from a made-up /dev and sysfs.
#include "platform/linux/serial_device_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SerialDeviceList, StableNamesFirstThenEachKindByNumberWithoutPortsThatHaveNoUart) {
  // The fake /dev and sysfs are built in a fresh temporary directory, which is removed at the end.
  char base[] = "/tmp/quor-devs.XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path dev = fs::path(base) / "dev", sys = fs::path(base) / "sys";
  fs::create_directories(dev / "serial" / "by-id");
  // tty0, ttyUSB, ttySx and console do not match a kind followed by a number, so none of them
  // appears in the list.
  for (const char* name : {"ttyS0", "ttyS1", "ttyS12", "ttyS2", "ttyUSB10", "ttyUSB2", "ttyACM0",
                           "tty0", "ttyUSB", "ttySx", "console"}) {
    std::ofstream(dev / name).put('\n');
  }
  // Each link under by-id is listed first, sorted by link name, and labelled with its target's
  // name in parentheses. The target is still listed again under its own /dev path.
  fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-u-blox_GNSS_receiver-if00");
  fs::create_symlink("../../ttyUSB2", dev / "serial" / "by-id" / "usb-Prolific_USB-Serial-if00-port0");
  // sysfs: ttyS1 and ttyS2 have no UART behind them; ttyS12 has no entry.
  for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS2", "0\n"}}) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "type") << type;
  }

  // Kinds come in the order USB, ACM, then S, and numbers sort numerically within a kind, so 2
  // comes before 10 and 0 before 12.
  const std::vector<SerialDeviceEntry> want = {
      {(dev / "serial/by-id/usb-Prolific_USB-Serial-if00-port0").string(),
       "usb-Prolific_USB-Serial-if00-port0 (ttyUSB2)"},
      {(dev / "serial/by-id/usb-u-blox_GNSS_receiver-if00").string(),
       "usb-u-blox_GNSS_receiver-if00 (ttyACM0)"},
      {(dev / "ttyUSB2").string(), (dev / "ttyUSB2").string()},
      {(dev / "ttyUSB10").string(), (dev / "ttyUSB10").string()},
      {(dev / "ttyACM0").string(), (dev / "ttyACM0").string()},
      {(dev / "ttyS0").string(), (dev / "ttyS0").string()},
      {(dev / "ttyS12").string(), (dev / "ttyS12").string()},
  };
  EXPECT_EQ(ListSerialDevices(dev.string(), sys.string()), want);

  // Nothing there: an empty list, no error.
  EXPECT_TRUE(ListSerialDevices((fs::path(base) / "none").string(), sys.string()).empty());
  fs::remove_all(base);
}

}  // namespace
