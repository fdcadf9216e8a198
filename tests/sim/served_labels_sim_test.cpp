// Receivers with 1PPS whose labels are far from the PC clock (set to local
// time, a date a week or a GPS week-number rollover off), in the simulated
// world: from the moment of connecting, no answer claims their time, and
// why is told; one whose labels are true is served at stratum 1 within
// seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

TEST(ServedLabelsSim, OnlyLabelsTheClockAcceptsAreServed) {
  const struct {
    const char* name;
    int64_t labelOffset;  // the labels minus the true time (s)
    double pcOffset;      // the PC clock minus the true time (s)
    // Served at stratum 1 within this long after connecting (s); 0: never.
    // With the PC clock on the labels, from the first edge measured; with
    // it off, as soon as three edges agree.
    double servedWithin;
  } cases[] = {
      {"true labels", 0, 0, 5},
      {"true labels, the PC clock 0.5 s off", 0, 0.5, 8},
      {"local time (+9 h)", 32400, 0, 0},
      {"an hour behind", -3600, 0, 0},
      {"a week ahead", 604800, 0, 0},
      {"a rollover ahead (1024 weeks)", 619315200, 0, 0},
      {"local time, the PC clock 0.5 s off", 32400, 0.5, 0},
  };
  for (const ReceiverModel model : {ReceiverModel::JupiterNmea, ReceiverModel::Garmin}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", model " << static_cast<int>(model));
      SimOptions o;
      o.model = model;
      o.labelOffset = c.labelOffset;
      o.pcOffset = c.pcOffset;
      SimWorld w(o);
      w.app.settings.LogRequests = 0;
      w.Connect();
      const double connected = w.Now();
      double firstClaim = -1, worstBeyond = 0;
      int claimed = 0;
      for (int i = 0; i < 200; ++i) {
        w.RunFor(0.3);
        const ServedAnswer a = AskServer(w);
        if (!a.Claimed()) continue;
        claimed += 1;
        if (firstClaim < 0) firstClaim = w.Now() - connected;
        worstBeyond = std::max(worstBeyond, std::fabs(a.transmit - w.Now()) - a.Bound());
      }
      EXPECT_EQ(worstBeyond, 0) << claimed << " claimed, the first " << firstClaim << " s after connecting";
      if (c.servedWithin > 0) {
        EXPECT_GE(firstClaim, 0);
        EXPECT_LT(firstClaim, c.servedWithin);
      } else {
        EXPECT_EQ(claimed, 0);
        EXPECT_TRUE(w.steps.empty());
      }
      // Why it is not served is told once.
      EXPECT_EQ(w.CountLog("受信機の時刻を時刻源にしません"), c.servedWithin > 0 ? 0 : 1);
    }
  }
}

}  // namespace
