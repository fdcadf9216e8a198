#pragma once
#include <string>
#include <utility>

// Asks the UART of an open port to hand on every received byte at once, where
// the driver lets a program do so: the receive FIFO's trigger level at one
// byte (the attribute rx_trig_bytes of an 8250-family port, in sysfs) and the
// driver's low-latency flag (TIOCSSERIAL). Otherwise a 16550's FIFO holds the
// first bytes of a burst until its trigger level, 8 bytes or 17 ms at
// 4800 Bd. The reads are timed by their last byte, so the timing does not
// depend on it; it only shortens the pieces. Nothing here ever fails an open,
// and Restore puts back what it changed.
class SerialReceiveLatency {
 public:
  struct Outcome {
    bool triggerLowered = false;
    bool lowLatencySet = false;
  };
  // sysfsDevices: where the character devices' attributes are found by
  // "<major>:<minor>" (tests give a folder of their own).
  explicit SerialReceiveLatency(std::string sysfsDevices = "/sys/dev/char")
      : devices_(std::move(sysfsDevices)) {}

  Outcome Lower(int fd);
  void Restore(int fd);

 private:
  std::string devices_;
  std::string triggerPath_;  // the attribute written by Lower, else empty
  std::string oldTrigger_;
  bool lowLatencySet_ = false;
};
