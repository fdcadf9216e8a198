#include "app/receiver_session.h"

#include "timekeeping/reception_restart.h"

namespace {

// What the session's command sequences act on: the buttons they hold, and
// the reception they restart.
CommandRunnerHooks ReceiverCommandHooks(ReceiverSession& s) {
  CommandRunnerHooks hooks;
  // A mode switch takes "同期", "ｺﾏﾝﾄﾞ..." and "ﾃｽﾄ..." away until it is over.
  hooks.lockButtons = [&s](bool locked) { s.buttonsLocked = locked; };
  // Until the first usable data in the new format, the receiver's mode is
  // not known, so the command button waits for them too.
  hooks.restartReception = [&s] {
    RestartReception(s.time, s.cfg);
    s.link.ClearText();
    s.commandsAvailable = false;
  };
  return hooks;
}

}  // namespace

ReceiverSession::ReceiverSession(const ReceiverSessionDeps& d)
    : link(static_cast<ReceiverKind>(d.settings.Receiver), d.counterScale),
      time(d.settings),
      presenter({d.view, d.status, d.log, d.beeper, testDialog, d.secondEnded,
                 // The delay learned becomes the setting.
                 [&settings = d.settings](int ticks) { settings.dSSS = ticks; }}),
      transmitter(d.port, d.status, d.log),
      commands(transmitter, d.timers, d.boxes, d.status, cfg, ReceiverCommandHooks(*this)) {
  testDialog.Exists = true;
}
