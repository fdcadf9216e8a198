// The clock is stepped only on seconds that agree, the loop does not wind up
// or keep a wrong frequency, and what is claimed of the served time holds:
// in the simulated world, with late bursts, PC clocks far off in rate and a
// server polled every few minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/connection.h"
#include "app/startup.h"
#include "sim/network_world.h"
#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

int StepLines(const SimWorld& w) { return w.CountLog("合わせました"); }

// A burst held back 110 or 150 ms in the one second a 10-second mark reads
// (or the one before it) neither steps the clock nor is stepped back.
TEST(TrustworthyTimeSim, ALateBurstAtAMarkStepsNothing) {
  const struct { double held; int atSecond; } cases[] = {{0.110, 0}, {0.150, 0}, {0.150, 9}, {0.110, 1}};
  for (const auto& c : cases) {
    SimOptions o;
    o.pps = false;
    o.pcOffset = 0.5;
    SimWorld w(o);
    w.Connect();
    ASSERT_TRUE(w.RunUntil([&] { return !w.steps.empty(); }, 40));
    w.RunFor(20);
    const size_t steps = w.steps.size();
    const int lines = StepLines(w);
    w.burstHeld = [&](int64_t second) {
      return (second % 10 + 10) % 10 == c.atSecond && second % 60 < 40 ? c.held : 0.0;
    };
    w.RunFor(120);
    EXPECT_EQ(w.steps.size(), steps) << c.held << " s held at :" << c.atSecond;
    EXPECT_EQ(StepLines(w), lines);
    EXPECT_LT(std::fabs(w.PcError()), 0.03);
  }
}

// Without 1PPS, a clock knocked off between the marks (by another program)
// is no longer claimed at stratum 1 from the next second on.
TEST(TrustworthyTimeSim, AClockKnockedOffIsNotClaimedUntilTheNextMark) {
  SimOptions o;
  o.pps = false;
  SimWorld w(o);
  w.Connect();
  w.RunFor(60);
  ASSERT_EQ(w.app.ServiceClaimNow().stratum, 1);
  // Just after a mark: the next one is seconds away.
  ASSERT_TRUE(w.RunUntil([&] { return w.app.Receiver()->time.pps.Second % 5 == 1; }, 10));
  w.fake.time.SetPcOffset(0.5);
  w.RunFor(1.5);
  EXPECT_NE(w.app.ServiceClaimNow().stratum, 1);
}

// With 1PPS and 2..29 ms to pull in (no step), the loop does not wind up:
// no overshoot beyond a millisecond, the frequency stays near the true 0,
// and the drift file never gets a wound-up figure.
TEST(TrustworthyTimeSim, ThePullInDoesNotWindTheFrequencyUp) {
  for (double offset : {0.002, 0.012, 0.029}) {
    SimOptions o;
    o.pcOffset = offset;
    o.freqAdjust = true;
    o.edgeWakeJitter = 20e-6;
    SimWorld w(o);
    w.Connect();
    w.RunFor(20);
    double overshoot = 0, worstPpm = 0;
    w.afterEvent = [&] {
      overshoot = std::min(overshoot, w.PcError());
      worstPpm = std::max(worstPpm, std::fabs(w.fake.clock.frequencyPpm));
    };
    w.RunFor(400);
    EXPECT_TRUE(w.steps.empty()) << offset;
    EXPECT_GT(overshoot, -0.001) << offset;
    EXPECT_LT(worstPpm, 30) << offset;
    for (double written : w.fake.drift.writes) EXPECT_LT(std::fabs(written), 5) << offset;
    EXPECT_LT(std::fabs(w.PcError()), 100e-6) << offset;
  }
}

// Without 1PPS a PC clock hundreds of ppm off is captured after a step or
// two, however far beyond what the loop pulls in between steps; so is a
// wrong drift file.
TEST(TrustworthyTimeSim, AClockFarOffInRateIsCapturedFromItsSteps) {
  const struct { double drift; double stored; } cases[] = {{300e-6, 0}, {-450e-6, 0}, {0, 499}, {40e-6, -499}};
  for (const auto& c : cases) {
    SimOptions o;
    o.pps = false;
    o.freqAdjust = true;
    o.pcDrift = c.drift;
    SimWorld w(o);
    w.fake.drift.stored = c.stored;
    w.app.discipline.UseDriftFile(w.fake.drift);
    w.Connect();
    w.RunFor(1200);
    EXPECT_LE(w.steps.size(), 4u) << c.drift << " " << c.stored;
    // Captured to within what the sentences' noise lets two steps tell; the
    // loop takes the rest.
    EXPECT_NEAR(w.fake.clock.frequencyPpm, -c.drift * 1e6, 150) << c.drift << " " << c.stored;
    // Within what the sentences' spread (25 ms) lets a step leave alone.
    EXPECT_LT(std::fabs(w.PcError()), 0.075);
  }
}

// Network mode, the PC clock running off in rate: every answer the program
// serves lies within what it claims, and a drift file of 499 ppm is
// unlearned.
TEST(TrustworthyTimeSim, NetworkModeServesWithinItsClaim) {
  const struct { double drift; int interval; double stored; } cases[] = {
      {10e-6, 5, 0}, {50e-6, 10, 0}, {20e-6, 60, 0}, {0, 5, 499}, {0, 10, -499},
  };
  for (const auto& c : cases) {
    NetworkWorld w(c.drift, c.interval, c.stored);
    EXPECT_LT(w.Run(4 * 3600).worstExcess, 0) << c.drift << " ppm, every " << c.interval << " min, " << c.stored;
    // A wrong drift file is unlearned: the frequency is near the clock's own.
    if (c.stored != 0) {
      EXPECT_NEAR(w.fake.clock.frequencyPpm, -c.drift * 1e6, 25) << c.stored;
    }
  }
}

// A 1PPS that reaches the PC late (a USB adapter polling the line, a fixed
// latency the user states, or one no edge shows on a port known to be a USB
// adapter's): every answer served at stratum 1 lies within its own claim,
// and a stated delay is taken off.
TEST(TrustworthyTimeSim, LateEdgesAreServedWithinTheirClaim) {
  const struct {
    const char* name;
    double latency, jitter;  // the edge is read latency + 0..jitter late
    int statedUs, spreadUs;  // PpsDelayUs, PpsSpreadUs
    double within;           // the served time's worst error (s)
    double usbLatency;       // the port is a USB adapter's, this late at most (0: not)
  } cases[] = {
      {"polled 1..17 ms, nothing stated", 0.001, 0.016, 0, 0, 0.018, 0},
      {"a steady 5 ms from a USB adapter, nothing stated", 0.005, 0, 0, 0, 0.0051, 0.016},
      {"polled 1..17 ms, 9 +- 8 ms stated", 0.001, 0.016, 9000, 8000, 0.0095, 0},
      {"5 ms stated", 0.005, 0, 5000, 200, 0.0002, 0},
      {"5 ms stated, 2 ms from the truth", 0.005, 0, 3000, 2000, 0.0021, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimOptions o;
    o.edgeWakeLatency = c.latency;
    o.edgeWakeJitter = c.jitter;
    o.freqAdjust = true;
    SimWorld w(o);
    w.app.settings.LogRequests = 0;
    w.app.settings.PpsDelayUs = c.statedUs;
    w.app.settings.PpsSpreadUs = c.spreadUs;
    if (c.usbLatency > 0) w.fake.serial.pulseLatency = PulseLatency{"ftdi_sio", c.usbLatency};
    w.Connect();
    w.RunFor(60);
    double worst = 0, worstExcess = -1;
    int claimed = 0;
    for (int i = 0; i < 400; ++i) {
      w.RunFor(0.37);
      const ServedAnswer a = AskServer(w);
      if (!a.Claimed()) continue;
      claimed += 1;
      const double error = std::fabs(a.transmit - w.Now());
      worst = std::max(worst, error);
      worstExcess = std::max(worstExcess, error - a.Bound());
    }
    EXPECT_GT(claimed, 390);
    EXPECT_LT(worstExcess, 0);
    EXPECT_LT(worst, c.within);
    // The PC clock, steered by the same edges, agrees with what is served.
    EXPECT_LT(std::fabs(w.PcError()), c.within);
    if (c.usbLatency > 0) {
      EXPECT_EQ(w.CountLog("1PPS信号はUSB変換器(ftdi_sio)を経由します。遅れ(最大16ms)を配信する時刻の誤差に含めます"), 1);
    }
  }
}

// Without 1PPS, a receiver whose sentences come 80 ms later than its kind's
// figure sets the clock 80 ms late; the delay the user states of it is what
// the clock is set by instead.
TEST(TrustworthyTimeSim, AStatedSentenceDelayPlacesTheSecond) {
  const double kindDelay = TraitsOf(kJupiter).nmeaBurstDelay;
  const struct { int statedMs; double pcErrorFrom, pcErrorTo; } cases[] = {
      {-1, -0.095, -0.065},
      {static_cast<int>(std::lround((kindDelay + 0.080) * 1000)), -0.012, 0.012},
  };
  for (const auto& c : cases) {
    SimOptions o;
    o.pps = false;
    o.pcOffset = 0.5;
    SimWorld w(o);
    w.app.settings.SentenceDelayMs = c.statedMs;
    w.burstHeld = [](int64_t) { return 0.080; };
    w.Connect();
    w.RunFor(120);
    EXPECT_GE(w.PcError(), c.pcErrorFrom) << c.statedMs;
    EXPECT_LE(w.PcError(), c.pcErrorTo) << c.statedMs;
  }
}

// Without 1PPS, from sentences that stray 10 ms, a PC clock 100 ppm fast
// (0.5 s off at the start) is known in rate within minutes: the rate is the
// slope through every second's offset, not the difference of two. Checked
// over the 10 minutes after the first 5.
TEST(TrustworthyTimeSim, ARateIsFoundFromNoisySentencesWithinMinutes) {
  const double drifts[] = {100e-6, -100e-6, 30e-6};
  for (const double drift : drifts) {
    SimOptions o;
    o.pps = false;
    o.freqAdjust = true;
    o.pcOffset = 0.5;
    o.pcDrift = drift;
    o.burstSpread = 0.010;
    SimWorld w(o);
    w.Connect();
    w.RunFor(300);
    std::vector<double> errors;
    for (int i = 0; i < 600; ++i) {
      w.RunFor(1);
      errors.push_back(std::fabs(w.PcError()));
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_NEAR(w.fake.clock.frequencyPpm, -drift * 1e6, 15) << drift;
    // The phase the sentences' noise leaves (before: 10..20 ms, the rate
    // still unknown).
    EXPECT_LT(errors[errors.size() / 2], 0.008) << drift;
    EXPECT_LE(w.steps.size(), 2u) << drift;
  }
}

}  // namespace
