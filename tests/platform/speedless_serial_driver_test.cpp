// Which ports have no line speed, from a made-up /dev and sysfs.
#include "platform/linux/speedless_serial_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SpeedlessSerialDriver, CdcAcmAndPseudoTerminalsHaveNoLineSpeed) {
  char base[] = "/tmp/quor-speedless.XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path dev = fs::path(base) / "dev", sys = fs::path(base) / "sys";
  fs::create_directories(dev / "serial" / "by-id");
  fs::create_directories(dev / "pts");
  fs::create_directories(sys / "class" / "tty");
  const auto port = [&](const char* tty, const std::string& parent, const char* driver) {
    std::ofstream(dev / tty).put('\n');
    const fs::path device = sys / "devices" / parent / tty;
    fs::create_directories(device);
    fs::create_directories(sys / "bus" / "drivers" / driver);
    fs::create_symlink(sys / "bus" / "drivers" / driver, device / "driver");
    fs::create_directories(sys / "class" / "tty" / tty);
    fs::create_symlink(device, sys / "class" / "tty" / tty / "device");
  };
  port("ttyACM0", "pci0000:00/usb1/1-3/1-3:1.0", "cdc_acm");
  port("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0", "ftdi_sio");
  port("ttyS1", "platform/serial8250", "serial8250");
  std::ofstream(dev / "pts" / "3").put('\n');
  fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-u-blox_GNSS_receiver-if00");
  fs::create_symlink("pts/3", dev / "gps0");

  const struct {
    const char* device;
    const char* driver;  // nullptr: the line has a speed
  } cases[] = {
      {"serial/by-id/usb-u-blox_GNSS_receiver-if00", "cdc_acm"},
      {"gps0", "pty"},
      {"ttyUSB0", nullptr},
      {"ttyS1", nullptr},
      {"ttyACM9", nullptr},  // no such device
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const std::optional<std::string> driver = SpeedlessSerialDriver((dev / c.device).string(), sys.string());
    ASSERT_EQ(driver.has_value(), c.driver != nullptr);
    if (driver) {
      EXPECT_EQ(*driver, c.driver);
    }
  }
  fs::remove_all(base);
}

}  // namespace
