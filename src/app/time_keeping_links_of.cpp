/*
 * Builds a TimeKeepingLinks for one receiver session by aggregate initialisation, so the values
 * fill its members in declaration order.
 */
#include "app/time_keeping_links_of.h"

#include "app/app.h"

TimeKeepingLinks TimeKeepingLinksOf(App& app, ReceiverSession& session) {
  return {app.settings,     session.cfg,      app.platform.clock,     app.counterScale,
          app.discipline,   app.burstDelay,   app.leapSeconds,        app.tick.ClockSetPending,
          session.presenter};
}
