// How late a USB serial adapter passes the 1PPS on, from a made-up /dev and
// sysfs.
#include "platform/linux/usb_serial_latency.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(UsbSerialLatency, FromTheAdaptersDriverAndItsLatencyTimer) {
  char base[] = "/tmp/quor-usb.XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path dev = fs::path(base) / "dev", sys = fs::path(base) / "sys";
  fs::create_directories(dev / "serial" / "by-id");
  fs::create_directories(sys / "class" / "tty");
  // A device on the bus, with its driver; `timer` the latency_timer file.
  const auto adapter = [&](const char* tty, const std::string& parent, const char* driver, const char* timer) {
    std::ofstream(dev / tty).put('\n');
    const fs::path device = sys / "devices" / parent / tty;
    fs::create_directories(device);
    fs::create_directories(sys / "bus" / "drivers" / driver);
    fs::create_symlink(sys / "bus" / "drivers" / driver, device / "driver");
    if (timer) std::ofstream(device / "latency_timer") << timer;
    fs::create_directories(sys / "class" / "tty" / tty);
    fs::create_symlink(device, sys / "class" / "tty" / tty / "device");
  };
  adapter("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0", "ftdi_sio", "16\n");
  adapter("ttyUSB1", "pci0000:00/usb1/1-2/1-2:1.0", "ftdi_sio", "1");
  adapter("ttyACM0", "pci0000:00/usb1/1-3/1-3:1.0", "cdc_acm", nullptr);
  adapter("ttyUSB2", "pci0000:00/usb1/1-4/1-4:1.0", "pl2303", "garbage");
  adapter("ttyS0", "platform/serial8250", "serial8250", nullptr);
  fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");

  const struct {
    const char* device;
    bool usb;
    const char* driver;
    double seconds;
  } cases[] = {
      {"serial/by-id/usb-FTDI_FT232R-if00-port0", true, "ftdi_sio", 0.016},
      {"ttyUSB1", true, "ftdi_sio", 0.001},
      {"ttyACM0", true, "cdc_acm", 0.001},
      {"ttyUSB2", true, "pl2303", 0.001},
      {"ttyS0", false, "", 0},
      {"ttyUSB9", false, "", 0},  // no such device
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const std::optional<PulseLatency> l = UsbSerialLatency((dev / c.device).string(), sys.string());
    ASSERT_EQ(l.has_value(), c.usb);
    if (!l) continue;
    EXPECT_EQ(l->driver, c.driver);
    EXPECT_DOUBLE_EQ(l->seconds, c.seconds);
  }
  fs::remove_all(base);
}

}  // namespace
