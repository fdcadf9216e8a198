/*
 * Builds notify-protocol messages as newline-separated KEY=VALUE lines and sends them through
 * sd_notify only while NOTIFY_SOCKET is non-empty.
 */
#include "platform/linux/systemd_notifier.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>
#include <ctime>

bool SystemdNotifier::Listening() const {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  return socket != nullptr && *socket != '\0';
}

std::string SystemdNotifier::StatusField(const std::string& status) {
  std::string field = "STATUS=";
  // "a\r\nb" becomes "STATUS=a  b", with two blanks.
  for (const char c : status) field += (c == '\n' || c == '\r') ? ' ' : c;
  return field;
}

void SystemdNotifier::Ready(const std::string& status) { Send("READY=1\n" + StatusField(status)); }

void SystemdNotifier::Status(const std::string& status) { Send(StatusField(status)); }

void SystemdNotifier::Reloading() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // In microseconds: 12 s and 345678901 ns give 12345678.
  const unsigned long long usec =
      static_cast<unsigned long long>(now.tv_sec) * 1000000ULL + static_cast<unsigned long long>(now.tv_nsec) / 1000ULL;
  Send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(usec));
}

void SystemdNotifier::Stopping() { Send("STOPPING=1"); }

void SystemdNotifier::Send(const std::string& state) {
  // sd_notify is called with unset_environment 0, so NOTIFY_SOCKET stays set and later calls still
  // send.
  if (!Listening()) return;
  // A manager that has gone away is nothing to tell anyone about.
  sd_notify(0, state.c_str());
}
