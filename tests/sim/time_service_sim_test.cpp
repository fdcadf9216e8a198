// What the LAN is served while the receiver's time stops being usable: a
// receiver that loses its fix (its 1PPS going on) or goes silent is not
// served as GPS time, and its served time never runs away from the true time.
#include <gtest/gtest.h>

#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

// One SNTP request from a LAN client, answered at once; how far its time is
// from the true one (served minus true, seconds).
struct Answer : ServedAnswer {
  double transmitError = 0;
};
Answer Ask(SimWorld& w) {
  Answer a{AskServer(w)};
  if (a.answered) a.transmitError = a.transmit - w.Now();
  return a;
}

TEST(TimeService, AReceiverWithoutUsableTimeIsNotServedAsGps) {
  for (const bool pps : {true, false}) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (pps ? "1PPS" : "no 1PPS") << (silent ? ", silent" : ", no fix"));
      SimOptions o;
      o.pps = pps;
      o.pcOffset = 0.4;
      SimWorld w(o);
      w.Connect();
      w.RunFor(60);
      Answer a = Ask(w);
      ASSERT_EQ(a.stratum, 1);
      EXPECT_EQ(a.referenceId, "GPS");
      // With 1PPS the edge and the counter give the time; without it the
      // PC clock does, as kept from the sentences.
      const double served = pps ? 0 : w.PcError();
      EXPECT_NEAR(a.transmitError, served, 1e-4);

      // Ten minutes without usable time: longer than the 32-bit count of a
      // 10 MHz counter lasts (429 s).
      const int64_t from = static_cast<int64_t>(w.Now()) + 1;
      const int64_t to = from + 600;
      auto lost = [from, to](int64_t s) { return s >= from && s < to; };
      if (silent) w.silentSecond = lost; else w.noFix = lost;
      w.RunFor(10);
      a = Ask(w);
      // No time source now: said so (stratum 0, LI 3), not served as GPS.
      EXPECT_EQ(a.stratum, 0);
      EXPECT_EQ(a.leap, 3);
      EXPECT_EQ(a.referenceId, "LOCL");
      w.RunFor(590);
      a = Ask(w);
      EXPECT_EQ(a.stratum, 0);
      // The PC clock, kept until the loss, still carries the time meanwhile.
      EXPECT_NEAR(a.transmitError, w.PcError(), 1e-4);
      EXPECT_NEAR(a.transmitError, served, 1e-3);

      // Back: served as GPS time again.
      w.RunFor(30);
      a = Ask(w);
      EXPECT_EQ(a.stratum, 1);
      EXPECT_EQ(a.referenceId, "GPS");
      EXPECT_NEAR(a.transmitError, served, 1e-4);
    }
  }
}

// From connecting on, every answer claimed as GPS time carries it: the PC
// clock, 3.4 s off at first, is served as GPS time only once a check has
// found it on the receiver's time or a step has put it there, and never
// while it cannot be set.
TEST(TimeService, ThePcClockIsServedAsGpsOnlyOnceItKeepsTheReceiversTime) {
  for (const bool pps : {true, false}) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (pps ? "1PPS" : "no 1PPS") << (refused ? ", setting refused" : ""));
      SimOptions o;
      o.pps = pps;
      o.pcOffset = 3.4;
      SimWorld w(o);
      w.fake.clock.refuse = refused;
      w.Connect();
      int gpsAnswers = 0;
      for (int i = 0; i < 600; ++i) {
        w.RunFor(0.1);
        const Answer a = Ask(w);
        if (a.stratum != 1) continue;
        ++gpsAnswers;
        // Without 1PPS the clock keeps the sentences' time, placed by the
        // receiver's sentence delay: within what a step would leave alone.
        ASSERT_NEAR(a.transmitError, 0, pps ? 1e-4 : 0.075) << "at " << i * 0.1 << " s";
      }
      // Served as GPS time at last, except from a clock that cannot be set.
      EXPECT_EQ(gpsAnswers > 0, pps || !refused);
    }
  }
}

// A receiver whose time the discipline refuses (two hours from the PC
// clock: a receiver set to local time, or a PC clock far off) is never
// served as GPS time, not even from its 1PPS edges, nor before the first
// check has refused it.
TEST(TimeService, ATimeTheDisciplineRefusesIsNotServed) {
  for (const bool pps : {true, false}) {
    SCOPED_TRACE(pps ? "1PPS" : "no 1PPS");
    SimOptions o;
    o.pps = pps;
    o.pcOffset = 7200;
    SimWorld w(o);
    w.Connect();
    int gpsAnswers = 0;
    for (int i = 0; i < 60; ++i) {
      w.RunFor(1);
      gpsAnswers += Ask(w).stratum == 1;
    }
    EXPECT_TRUE(w.steps.empty());
    EXPECT_EQ(gpsAnswers, 0);
    EXPECT_NE(Ask(w).stratum, 1);
  }
}

}  // namespace
