#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/connection.h"
#include "sim/sim_world.h"

namespace {

// A modern receiver (labels the second that began at its last pulse, burst
// 100 ms after it) without 1PPS on a PC clock that is right, read with a
// second correction and kind that do not fit it.
struct ConventionCase {
  const char* what;
  int receiver;
  int dSec;
  bool dSecChosen;
  bool systemSynchronised;
  // What is expected: measured within 30 ms at the end; the log lines.
  bool endsRight;
  const char* told;
};

TEST(ReceiverConventionSim, AWholeSecondOffATrustedClockIsNeverStepped) {
  const ConventionCase cases[] = {
      {"その他 +1 (the default)", 4, 1, false, false, true, nullptr},
      {"その他 +2, learned", 4, 2, false, true, true, "秒補正を+1として受信します"},
      {"その他 +2 chosen, told", 4, 2, true, true, false, "秒補正が合っていないようです(+1が正しいようです)"},
      {"Jupiter default, learned with its delay", 0, 2, false, true, true, "と学習しました"},
      // Nothing to learn from: not stepped, and the kind to choose is told.
      {"Jupiter default, clock unknown", 0, 2, false, false, false, "受信機の種類を「その他」にしてください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimOptions o;
    o.model = ReceiverModel::MultiGnss;
    o.pps = false;
    SimWorld w(o);
    if (c.systemSynchronised) w.fake.clock.systemSynchronised = 0.01;
    w.Connect();
    w.app.settings.Receiver = c.receiver;
    w.app.settings.dSec = c.dSec;
    w.app.settings.dSecChosen = c.dSecChosen;
    Disconnect(w.app);  // again, with these settings
    Connect(w.app);
    ASSERT_TRUE(w.app.Receiver());
    std::optional<double> last;
    w.app.discipline.AddMeasurementListener([&](const ClockMeasurementPoint& p) { last = p.error; });
    w.RunFor(60);
    EXPECT_TRUE(w.steps.empty());
    EXPECT_EQ(w.fake.clock.setCount, 0);
    EXPECT_EQ(w.CountLog("時刻校正に失敗"), 0);
    ASSERT_TRUE(last.has_value());
    if (c.endsRight) {
      EXPECT_LT(std::fabs(*last), 0.030) << *last;
    } else {
      EXPECT_NEAR(std::fabs(*last), 1.0, 0.05) << *last;
    }
    if (c.told) {
      EXPECT_EQ(w.CountLog(c.told), 1);
    }
  }
}

}  // namespace

namespace {

// A second pulse 300 ms after the true one, every second: the edge taken
// after the time sentence is the false one, whose delay after the
// sentences no receiver of the kind has. It is refused and told; the
// sentences keep the clock, which is right and is never stepped.
TEST(ReceiverConventionSim, PulsesThatDisagreeWithTheSentencesAreRefused) {
  SimOptions o;
  o.pcOffset = 0;
  SimWorld w(o);
  w.falsePulse = [](int64_t) { return true; };
  w.Connect();
  w.RunFor(60);
  EXPECT_TRUE(w.steps.empty());
  EXPECT_EQ(w.CountLog("時刻校正に失敗"), 0);
  EXPECT_EQ(w.CountLog("1PPS信号が受信機の時刻と合いません"), 1);
  EXPECT_LT(std::fabs(w.PcError()), 0.001);
  ASSERT_TRUE(w.app.Receiver());
  EXPECT_FALSE(w.app.Receiver()->time.TakenEdgeFresh());
}

}  // namespace
