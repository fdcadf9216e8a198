#pragma once
#include <string>

#include "platform/serial_port.h"

// What the user is told when the receiver's port could not be opened: the
// status text names the device and the reason and always starts with
// "接続に失敗!!" (the headless service and scripts look for it); the log
// line adds what to do about it.
struct OpenFailureText {
  std::string status;
  std::string log;
};

// `errorText` is the system's text of the failure, told when the reason has
// no words of its own.
OpenFailureText OpenFailureTextOf(const SerialOpenFailure& failure, const std::string& errorText);
