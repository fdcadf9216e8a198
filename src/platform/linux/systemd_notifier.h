#pragma once
#include <string>

// Tells the service manager how the service stands (systemd's notify
// protocol, through libsystemd's sd_notify): ready, reloading, stopping, and
// a one-line status. Without NOTIFY_SOCKET in the environment (not started
// by systemd as Type=notify) every call does nothing.
class SystemdNotifier {
 public:
  // Whether a service manager listens (NOTIFY_SOCKET was set at start).
  bool Listening() const;
  // The service serves: READY=1, with the status line.
  void Ready(const std::string& status);
  // The status line alone (STATUS=...).
  void Status(const std::string& status);
  // The settings are being read again (RELOADING=1 with the monotonic clock,
  // as a reloading service tells it); Ready follows when done.
  void Reloading();
  // The service is ending (STOPPING=1).
  void Stopping();

  // The status line as the protocol carries it: one line, so a line end in
  // the text becomes a blank.
  static std::string StatusField(const std::string& status);

 private:
  void Send(const std::string& state);
};
