#pragma once
#include <functional>

#include "app/receiver_presenter.h"
#include "app/speed_hunt.h"
#include "app/test_dialog_model.h"
#include "commands/command_runner.h"
#include "commands/command_transmitter.h"
#include "link/receiver_config.h"
#include "link/receiver_link.h"
#include "settings/settings.h"
#include "timekeeping/receiver_time_state.h"

// What a receiver connection works with but does not own.
struct ReceiverSessionDeps {
  Settings& settings;  // `dSSS` keeps the delay learned against the 1PPS
  SerialPort& port;
  Timers& timers;
  MessageBoxes& boxes;
  Beeper& beeper;
  CounterScale& counterScale;
  ReceiverView& view;
  StatusSink& status;
  LogSink& log;
  // Told at the end of each processed second (the test dialog's client asks
  // its server on schedule there).
  std::function<void(int minute, int second)> secondEnded;
};

// Everything that lives for one receiver connection: connecting creates it,
// disconnecting destroys it, so each connection starts from a clean state.
struct ReceiverSession {
  explicit ReceiverSession(const ReceiverSessionDeps& deps);
  ReceiverSession(const ReceiverSession&) = delete;
  ReceiverSession& operator=(const ReceiverSession&) = delete;

  ReceiverConfig cfg;
  // The test dialog's state: what the user sets there lasts for one
  // connection.
  TestDialogModel testDialog;
  ReceiverLink link;
  // The time keeping's state, and where what it tells goes.
  ReceiverTimeState time;
  ReceiverPresenter presenter;
  // Commands to the receiver, one sequence at a time; destroyed with the
  // session, which drops what is left of a sequence.
  CommandTransmitter transmitter;
  CommandRunner commands;
  bool commandsAvailable = false;  // the kind has a command set and data came
  bool buttonsLocked = false;     // a mode switch holds "同期", "ｺﾏﾝﾄﾞ..." and "ﾃｽﾄ..."
  bool portLost = false;  // the device went away (unplugged) while open
  // The hunt for the line's speed while nothing good has been received.
  SpeedHunt speedHunt;
};
