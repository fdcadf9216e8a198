// A leap second inserted at the end of 2026-12-31, in the simulated world:
// receivers that label the second before (a second correction of +1 or +2)
// or the coming one, with and without 1PPS, with the system's leap-second
// list, without one, and with one that expired before the leap. The day of
// the leap is announced when the list says so, and its last second when the
// receiver labels the coming second 23:59:60; no answer is further from the
// true time than it claims, so none is a second wrong, not even in the
// moment between the leap second's pulse and its handling; and the PC clock
// ends on UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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

// A list as a system left without updates holds it: it expired on
// 2026-06-28 and knows nothing of the leap.
std::string ExpiredList() {
  return "#@\t" + std::to_string(static_cast<int64_t>(ReceiverTimeToNtpSeconds(2026, 6, 28, 0, 0, 0))) +
         "\n3692217600\t37\t# 1 Jan 2017\n";
}

// How far a claimed answer at true count `t` lies beyond its bound. During
// the leap second it is 23:59:59 again; for an answer that announces the
// leap (LI 1), 00:00:00 early is true too. Unannounced, that is a second
// ahead.
double Beyond(const ServedAnswer& a, double t) {
  double error = std::fabs(a.transmit - (t < kLeap ? t : t - 1));
  if (t >= kLeap && t < kLeap + 1 && a.leap == 1) error = std::min(error, std::fabs(a.transmit - t));
  return error - a.Bound();
}

TEST(LeapSecondSim, NoAnswerIsASecondWrongAroundALeapSecond) {
  const struct {
    const char* name;
    std::optional<std::string> list;
  } lists[] = {{"listed", ListWithTheLeap()}, {"no list", std::nullopt}, {"an expired list", ExpiredList()}};
  for (const ReceiverModel model : {ReceiverModel::Garmin, ReceiverModel::MultiGnss,
                                    ReceiverModel::JupiterNmea, ReceiverModel::Gt77}) {
    for (const bool pps : {true, false}) {
      for (const auto& l : lists) {
        SCOPED_TRACE(::testing::Message() << "model " << static_cast<int>(model)
                                          << (pps ? ", 1PPS, " : ", ") << l.name);
        const bool listed = l.list == ListWithTheLeap();
        SimOptions o;
        o.model = model;
        o.pps = pps;
        o.startNtp = kLeap - 150 + 0.3;
        o.leapSecond = static_cast<int64_t>(kLeap);
        SimWorld w(o);
        w.app.settings.LogRequests = 0;
        w.fake.leapSeconds.text = l.list;
        w.Connect();
        w.RunFor(kLeap - 60 - w.Now());
        const ServedAnswer before = AskServer(w);
        ASSERT_TRUE(before.Claimed());
        EXPECT_EQ(before.leap, listed ? 1 : 0);
        EXPECT_EQ(w.CountLog("うるう秒を予告しません"), listed ? 0 : 1);

        w.RunFor(kLeap - 10 - w.Now());
        double worst = 0, untrue = 0;
        int unannounced = 0;
        // Every 50 ms, and every 0.1 ms through the first 2 ms of the leap
        // second, before its pulse is handled.
        while (w.Now() < kLeap + 30) {
          const double step = w.Now() >= kLeap - 1e-4 && w.Now() < kLeap + 0.002 ? 1e-4 : 0.05;
          w.RunFor(step);
          const ServedAnswer a = AskServer(w);
          if (!a.Claimed()) continue;
          const double t = w.Now();
          const double beyond = Beyond(a, t);
          if (beyond > 0) {
            worst = std::max(worst, beyond);
            untrue += step;
          }
          // The last half second before the leap: the time sentence has
          // come (a receiver that labels the coming second shows 23:59:60).
          if (t >= kLeap - 0.5 && t < kLeap && a.leap != 1) ++unannounced;
        }
        EXPECT_EQ(worst, 0) << "claimed answers untrue for " << untrue << " s";
        EXPECT_EQ(unannounced, 0);
        const ServedAnswer after = AskServer(w);
        EXPECT_TRUE(after.Claimed());
        EXPECT_EQ(after.leap, 0);
        EXPECT_NEAR(w.PcError(), -1, pps ? 1e-3 : 0.05);
      }
    }
  }
}

}  // namespace
