#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/sim_world.h"

namespace {

constexpr int64_t kNtpToUnix = 2208988800LL;

// A cellular modem's GNSS without 1PPS at 38400 Bd, read as "その他" at the
// default settings: at first only its GNS carries a time (no fix, no date),
// then its fixes come with labels that drift from .01 through .00 to .99 and
// .98 (just under the second) and back. It is received as soon as it has a
// fix and stays received; each label names the nearby second, its fraction
// taken into account, and no second is taken for another.
TEST(LabelsUnderTheSecondSim, AModemAfterLongWithoutAFixIsReceivedAtOnceAndRight) {
  struct Case {
    const char* what;
    int fixAtSecond;  // of the UTC minute: where the labels stand at the first fix
    double pcOffset;
    bool systemSynchronised;  // whole-second disagreements would be learned
  };
  const Case cases[] = {
      {"first fixes at .01, .00 and .99 later", 0, 0, false},
      {"first fix at .00, .99 the second after", 15, 0, false},
      {"the same, the PC clock kept by the system", 15, 0, true},
      {"first fixes at .98, PC 0.4 s behind", 30, -0.4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimOptions o;
    o.model = ReceiverModel::Modem;
    o.pps = false;
    o.baud = 38400;
    o.pcOffset = c.pcOffset;
    SimWorld w(o);
    if (c.systemSynchronised) w.fake.clock.systemSynchronised = 0.01;
    int64_t fix = static_cast<int64_t>(o.startNtp) + 30;
    while ((fix - kNtpToUnix) % 60 != c.fixAtSecond) ++fix;
    w.noFix = [fix](int64_t second) { return second < fix; };
    double reached = 0;  // when "受信中" was first shown
    w.afterEvent = [&] {
      if (reached == 0 && w.app.view.StatusBar == "受信中(NMEA)") reached = w.Now();
    };
    // How far the sentences' time of each second is from the true time.
    double worst = 0;
    int measured = 0;
    w.Connect();
    w.app.discipline.AddMeasurementListener([&](const ClockMeasurementPoint& p) {
      if (p.stepped) return;  // measured before the step
      worst = std::max(worst, std::fabs(p.error - w.PcError()));
      ++measured;
    });
    w.RunFor(static_cast<double>(fix) - w.Now() + 90);
    EXPECT_GT(reached, static_cast<double>(fix));
    EXPECT_LT(reached - static_cast<double>(fix), 3.0);
    EXPECT_EQ(w.CountLog("受信が途絶えました"), 0);
    EXPECT_EQ(w.CountLog("秒補正"), 0);
    EXPECT_EQ(w.CountLog("時刻校正に失敗"), 0);
    EXPECT_EQ(w.steps.size(), std::fabs(c.pcOffset) > 0.03 ? 1u : 0u);
    EXPECT_GT(measured, 60);
    EXPECT_LT(worst, 0.012);
    EXPECT_LT(std::fabs(w.PcError()), 0.03);
  }
}

}  // namespace
