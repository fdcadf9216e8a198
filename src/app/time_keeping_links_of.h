#pragma once

#include "timekeeping/time_keeping_links.h"

class App;
struct ReceiverSession;

// What the receiver connection's time keeping works with: the program's
// settings, clocks and discipline, the session's configuration and its
// presenter.
TimeKeepingLinks TimeKeepingLinksOf(App& app, ReceiverSession& session);
