/*
 * Starts the receiver's start-up and chosen command sequences through the session's command
 * runner. Each Run… call reports false when there is no session or the runner does not start the
 * sequence.
 */
#include "app/receiver_commands.h"

#include "app/app.h"
#include "commands/receiver_init.h"

namespace {

bool Run(App& app, CommandSequence sequence) {
  ReceiverSession* s = app.Receiver();
  return s && s->commands.Run(std::move(sequence));
}

}  // namespace

void InitialiseReceiver(App& app) {
  // Receiver() must not be null here, because it is dereferenced without a check.
  ReceiverSession& s = *app.Receiver();
  // The kind cannot change while connected.
  const ReceiverKindTraits& kind = TraitsOf(app.settings.Receiver);
  s.commandsAvailable = RunReceiverInitialisation(s.cfg, kind);
  s.commands.Run(StartupCommandSequence(kind.startup));
}

bool RunJupiterCommand(App& app, const JupiterChoice& choice) {
  // The session is checked before its cfg is read to build the sequence.
  return app.Receiver() && Run(app, SendJupiterCommand(choice, app.Receiver()->cfg));
}

bool RunGt77Command(App& app, const Gt77Choice& choice) {
  return app.Receiver() && Run(app, SendGt77Command(choice, app.Receiver()->cfg));
}

// The CCA sequence needs no cfg, so the check inside Run is enough.
bool RunCcaCommand(App& app, const CcaChoice& choice) { return Run(app, SendCcaCommand(choice)); }
