// A leap second inserted at the end of 2026-12-31, in the simulated world:
// receivers that label the second before (a second correction of +1 or +2)
// with and without 1PPS, with the system's leap-second list and without
// one. The day of the leap is announced when the list says so; no answer is
// further from the true time than it claims, so none is a second wrong;
// and the PC clock ends on UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/time_arithmetic.h"
#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

// 2027-01-01 00:00:00 UTC: the pulse counted there is 23:59:60.
const double kLeap = ReceiverTimeToNtpSeconds(2027, 1, 1, 0, 0, 0);

std::string ListWithTheLeap() {
  return "#@\t4291747200\n3692217600\t37\t# 1 Jan 2017\n" +
         std::to_string(static_cast<int64_t>(kLeap)) + "\t38\t# 1 Jan 2027\n";
}

// How far a claimed answer at true count `t` lies beyond its bound. During
// the leap second either way of telling it is true: 23:59:59 again or
// 00:00:00 early.
double Beyond(const ServedAnswer& a, double t) {
  double error = std::fabs(a.transmit - (t < kLeap ? t : t - 1));
  if (t >= kLeap && t < kLeap + 1) error = std::min(error, std::fabs(a.transmit - t));
  return error - a.Bound();
}

TEST(LeapSecondSim, NoAnswerIsASecondWrongAroundALeapSecond) {
  for (const ReceiverModel model : {ReceiverModel::Garmin, ReceiverModel::MultiGnss,
                                    ReceiverModel::JupiterNmea}) {
    for (const bool pps : {true, false}) {
      for (const bool listed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "model " << static_cast<int>(model)
                                          << (pps ? ", 1PPS" : "") << (listed ? ", listed" : ", no list"));
        SimOptions o;
        o.model = model;
        o.pps = pps;
        o.startNtp = kLeap - 150 + 0.3;
        o.leapSecond = static_cast<int64_t>(kLeap);
        SimWorld w(o);
        w.app.settings.LogRequests = 0;
        if (listed) {
          w.fake.leapSeconds.text = ListWithTheLeap();
        } else {
          w.fake.leapSeconds.text.reset();
        }
        w.Connect();
        w.RunFor(kLeap - 60 - w.Now());
        const ServedAnswer before = AskServer(w);
        ASSERT_TRUE(before.Claimed());
        EXPECT_EQ(before.leap, listed ? 1 : 0);
        EXPECT_EQ(w.CountLog("うるう秒を予告しません"), listed ? 0 : 1);

        w.RunFor(kLeap - 10 - w.Now());
        double worst = 0, untrue = 0;
        for (int i = 0; i < 800; ++i) {
          w.RunFor(0.05);
          const ServedAnswer a = AskServer(w);
          if (!a.Claimed()) continue;
          const double beyond = Beyond(a, w.Now());
          if (beyond > 0) {
            worst = std::max(worst, beyond);
            untrue += 0.05;
          }
        }
        EXPECT_EQ(worst, 0) << "claimed answers untrue for " << untrue << " s";
        const ServedAnswer after = AskServer(w);
        EXPECT_TRUE(after.Claimed());
        EXPECT_EQ(after.leap, 0);
        EXPECT_NEAR(w.PcError(), -1, pps ? 1e-3 : 0.05);
      }
    }
  }
}

}  // namespace
