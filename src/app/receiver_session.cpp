#include "app/receiver_session.h"

#include "app/receiver_commands.h"

ReceiverSession::ReceiverSession(const ReceiverSessionDeps& d)
    : link(static_cast<ReceiverKind>(d.settings.Receiver), d.counterScale),
      time(d.settings),
      presenter({d.settings, d.view, d.status, d.log, d.beeper, testDialog, d.secondEnded}),
      transmitter(d.port, d.status, d.log),
      commands(transmitter, d.timers, d.boxes, d.status, cfg, ReceiverCommandHooks(*this)) {
  testDialog.Exists = true;
}
