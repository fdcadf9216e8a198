#pragma once
#include <cstddef>

#include "platform/serial_port.h"

class CounterScale;
class LogSink;
class StatusSink;
struct ReceiverSession;
struct Settings;

// The hunt for the receiver's line speed (see SpeedHunt), wired to the
// port, the link and the user.

// What the hunt works with but does not own.
struct SpeedHuntDeps {
  Settings& settings;  // the running settings: the port and its line; a speed found goes here
  SerialPort& port;
  const CounterScale& counterScale;
  StatusSink& status;
  LogSink& log;
};

// The port has just been opened at `line`'s speed: a new hunt begins.
void StartSpeedHunt(ReceiverSession& s, const SerialLine& line);

// Bytes were taken in: the records they completed are the link's text from
// `textBefore` on. Records of bytes read before the last change of speed
// belong to the speed before and are passed over. A speed other than the
// set one found is told ("9600bpsで受信しました") and becomes the running
// setting (the stored settings stay as they are until the user saves).
void HuntOnRecords(const SpeedHuntDeps& d, ReceiverSession& s, size_t textBefore, const CounterCapture* arrival);

// Bytes were taken in: where the link has just taken up the pace its reads
// show in place of the set speed's (bytes plainly faster than the set speed:
// a network bridge, a USB receiver whose driver claims a speed), the user is
// told once that the speed setting has no effect on this receiver.
void TellLinePace(const SpeedHuntDeps& d, ReceiverSession& s);

// The 100 ms tick: once a speed has had its time, the port is set to the
// next one (and the link told its character time).
void TickSpeedHunt(const SpeedHuntDeps& d, ReceiverSession& s);
