// A receiver whose bytes come faster than the port's set speed (a USB
// CDC-ACM receiver, a pseudo-terminal, a network bridge), in the simulated
// world.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim_world.h"

namespace {

// Bytes at 115200 Bd, handed on each millisecond, while the port keeps the
// default 4800: a correct clock is never stepped, every check from the
// sentences alone finds it within a millisecond or two (as on a line at the
// set speed), and the user is told once that the speed setting has no
// effect.
TEST(FastLineSim, BytesFasterThanTheSetSpeedNeverStepACorrectClock) {
  const struct {
    const char* what;
    ReceiverModel model;
    const char* driver;
    const char* told;
  } cases[] = {
      {"a multi-GNSS receiver on a port set to 4800", ReceiverModel::MultiGnss, "",
       "受信データは設定の通信速度(4800bps)より速く届きます"},
      {"a multi-GNSS receiver on CDC-ACM", ReceiverModel::MultiGnss, "cdc_acm",
       "通信速度の設定はこの受信機(cdc_acm)には効きません。文字の時間は受信の間隔から求めます"},
      {"a Garmin on CDC-ACM", ReceiverModel::Garmin, "cdc_acm", "通信速度の設定はこの受信機(cdc_acm)には効きません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimOptions o;
    o.model = c.model;
    o.pps = false;
    o.baud = 115200;
    o.setBaud = 4800;
    o.burstSpread = 0;  // what is measured is then the timing of the bytes alone
    o.speedlessDriver = c.driver;
    o.pieceSeconds = 0.001;
    SimWorld w(o);
    w.Connect();
    // What the sentences measure of the (correct) PC clock, each second.
    double worst = 0;
    int checks = 0;
    w.RunFor(15);
    for (int i = 0; i < 150; ++i) {
      w.RunFor(1);
      const ClockState& state = w.app.discipline.State();
      if (state.source == ClockSource::kNone) continue;
      ++checks;
      worst = std::max(worst, std::fabs(state.offset));
    }
    EXPECT_TRUE(w.steps.empty());
    EXPECT_EQ(w.CountLog("合わせました"), 0);
    EXPECT_GT(checks, 100);
    EXPECT_LT(worst, 0.002);
    EXPECT_EQ(w.CountLog(c.told), 1);
  }
}

}  // namespace
