#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "platform/serial_line.h"

// What a worker captured as the very first action after its wait returned:
// the counter and the PC clock, read together.
struct CounterCapture {
  uint32_t counter = 0;    // low 32 bits of the counter (or the ms tick count)
  LocalTimeRecord pcLocal; // the PC's local time at the same moment
  double pcNtp = 0;        // the same at the clock's full resolution, NTP seconds (0: not read)
};

// A DSR change: the capture, and what the line did.
struct EdgeCapture : CounterCapture {
  // The line's level read at the wake-up (true: asserted).
  bool dsrAsserted = true;
  // DSR changes the driver counted since the previous wake-up; 0 when it
  // cannot tell. Two (or any even number) with the level back where it was
  // is a pulse too short for two wake-ups.
  uint32_t dsrChanges = 0;
};

// Events of an open port. The adapter delivers them on the main thread, in
// the order they happened, and never after Close() has returned.
class SerialEventSink {
 public:
  virtual ~SerialEventSink() = default;
  virtual void OnDsrChange(const EdgeCapture& edge) = 0;
  // One receive pass: the bytes of one read, at most 1024, read by the
  // worker at `arrival` (captured before the read, as soon as the wait for
  // bytes returned: the last of them had just come in).
  // nullptr: not captured; the delivery stands for the arrival.
  virtual void OnBytes(const uint8_t* data, size_t size, const CounterCapture* arrival) = 0;
  void OnBytes(const uint8_t* data, size_t size) { OnBytes(data, size, nullptr); }
  // Received bytes were dropped because the main thread fell far behind.
  // Told in its place among the other events, when bytes are first lost and
  // for each later loss at most once a minute; `dropped` counts the bytes
  // lost since the previous notice.
  virtual void OnBytesDropped(uint64_t dropped) { (void)dropped; }
  // The device has no modem-line support: no 1PPS will come. Told once.
  virtual void OnNoModemLines() = 0;
  // The device went away (unplugged); both workers have ended. `reason` is
  // Japanese text for the user ("回線が切断されました" on a hang-up).
  virtual void OnPortLost(const std::string& reason) = 0;
};

// Why a port could not be opened, so the user can be told what to do.
struct SerialOpenFailure {
  enum class Reason {
    kNone,      // the last open succeeded (or none was tried)
    kNoDevice,  // no such device (unplugged, or a wrong choice)
    kNoAccess,  // the user may not use the device
    kInUse,     // another program (or another Quor port) holds it
    kOther,     // anything else; the open's errorText tells it
  };
  Reason reason = Reason::kNone;
  std::string device;  // the device tried; empty when the port names none
  // kNoAccess: the group whose members may use the device ("dialout");
  // empty when joining a group would not help.
  std::string group;
  bool operator==(const SerialOpenFailure&) const = default;
};

// A serial device present on the machine: what to open and what to show.
struct SerialDeviceEntry {
  std::string path;  // e.g. "/dev/serial/by-id/usb-...-if00", "/dev/ttyUSB0"
  std::string name;  // e.g. "usb-...-if00 (ttyUSB0)", "/dev/ttyUSB0"
  bool operator==(const SerialDeviceEntry&) const = default;
};

// What a USB serial adapter adds to the time a DSR change is seen: its
// driver's name and how late it may pass a change on (seconds).
struct PulseLatency {
  std::string driver;
  double seconds = 0;
};

class SerialPort {
 public:
  enum class OpenResult { Ok, OpenFailed, ConfigureFailed };
  virtual ~SerialPort() = default;
  // Opens the device of COM1..COM4 (see DevicePath) exclusively, configures
  // the line, raises DTR, flushes both queues and starts the workers. On a
  // failure errorText holds the system's error text.
  virtual OpenResult Open(const SerialLine& line, SerialEventSink& sink,
                          std::string& errorText) = 0;
  // Why the last Open() failed: the device and the reason (kNone after a
  // successful open).
  virtual SerialOpenFailure LastOpenFailure() const = 0;
  virtual bool IsOpen() const = 0;
  // Sets the open line's speed in both directions, leaving the rest of the
  // line as it is, and drops what was received at the old speed but not
  // yet read. False when no port is open or the device refuses the speed.
  virtual bool SetSpeed(uint32_t baud) = 0;
  // The serial devices present, for the user to choose from.
  virtual std::vector<SerialDeviceEntry> ListDevices() const = 0;
  // The device Open() uses for COM port `portIndex` (0..3) when `chosen` is
  // the user's choice (empty: the port's default). Empty for an index
  // outside 0..3.
  virtual std::string DevicePath(int32_t portIndex, const std::string& chosen) const = 0;
  // How late the adapter behind `device` may pass a DSR change on, where it
  // is a USB serial adapter; nothing for a port that passes it at once (or
  // cannot be told).
  virtual std::optional<PulseLatency> PulseLatencyOf(const std::string& /*device*/) const {
    return std::nullopt;
  }
  // The driver of `device` where it has no line speed (a USB CDC-ACM
  // receiver: "cdc_acm"; a pseudo-terminal: "pty"): its bytes come at their
  // own pace whatever speed is set. Nothing for a port with a real speed.
  virtual std::optional<std::string> SpeedlessDriverOf(const std::string& /*device*/) const {
    return std::nullopt;
  }
  // The outcome of one write: ok, or the system's error code (0 when there
  // is none to tell).
  struct WriteResult {
    bool ok = false;
    unsigned error = 0;
  };
  using WriteDone = std::function<void(const WriteResult&)>;
  // Queues bytes for the receiver and returns at once. The writes go out one
  // at a time in the order queued, each given up after a second without
  // progress. Each outcome reaches `done` on the main thread, in order, and
  // never after Close() has returned. False, with `done` never called, when
  // no port is open.
  virtual bool Write(std::vector<uint8_t> bytes, WriteDone done) = 0;
  // Stops the workers (promptly, even while they wait), lowers DTR, flushes
  // and closes. Safe to call when not open.
  virtual void Close() = 0;
};
