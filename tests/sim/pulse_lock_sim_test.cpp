// A 1PPS is used only while it stays locked to the receiver's sentences: in
// the simulated world, a pulse that runs off the true second while the
// sentences stay on it is refused before what is served from it strays
// beyond its own claim, and a good pulse is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

constexpr const char* kRefusal = "1PPS信号が受信機のセンテンスから次第にずれています";

// A pulse that drifts against the sentences (a receiver's free-running
// pulse after it lost lock, another device's pulse on the pin) is refused
// and told once, every answer stays within its claim meanwhile, and the
// sentences keep the PC clock on time afterwards.
TEST(PulseLockSim, APulseDriftingFromTheSentencesIsRefused) {
  const struct {
    double rate;      // the pulse's rate error against the true second
    bool freqAdjust;  // the frequency loop runs
  } cases[] = {{200e-6, false}, {200e-6, true}, {-200e-6, true}, {1000e-6, true}, {-1000e-6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate * 1e6 << " ppm" << (c.freqAdjust ? ", loop" : ""));
    SimOptions o;
    o.pulseRateError = c.rate;
    o.freqAdjust = c.freqAdjust;
    o.edgeWakeJitter = 50e-6;
    o.handOverJitter = 0.001;
    SimWorld w(o);
    w.app.settings.LogRequests = 0;
    w.Connect();
    double worstError = 0, worstExcess = -1;
    while (w.Now() < o.startNtp + 1200) {
      w.RunFor(0.37);
      const ServedAnswer a = AskServer(w);
      if (!a.Claimed()) continue;
      const double error = std::fabs(a.transmit - w.Now());
      worstError = std::max(worstError, error);
      worstExcess = std::max(worstExcess, error - a.Bound());
    }
    std::cout << "[ info ] " << c.rate * 1e6 << " ppm" << (c.freqAdjust ? ", loop" : "")
              << ": worst served " << worstError * 1000 << " ms, " << -worstExcess * 1000
              << " ms within its claim; PC clock " << w.PcError() * 1000 << " ms\n";
    EXPECT_LT(worstExcess, 0);
    EXPECT_LT(std::fabs(w.PcError()), 0.03);
    EXPECT_EQ(w.CountLog(kRefusal), 1);
  }
}

// The receiver's own pulse is kept past the hour the lock is judged over,
// with the jitter of the sentences and of its edges (read 1..17 ms late
// through a USB adapter, or on time), and what is served from it is always
// claimed.
TEST(PulseLockSim, AGoodPulseIsNeverRefused) {
  const struct { ReceiverModel model; double edgeLatency, edgeJitter; } cases[] = {
      {ReceiverModel::Garmin, 0, 50e-6},
      {ReceiverModel::JupiterNmea, 0.001, 0.016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.model));
    SimOptions o;
    o.model = c.model;
    o.freqAdjust = true;
    o.edgeWakeLatency = c.edgeLatency;
    o.edgeWakeJitter = c.edgeJitter;
    o.handOverJitter = 0.001;
    o.pcDrift = 20e-6;
    SimWorld w(o);
    w.app.settings.LogRequests = 0;
    w.Connect();
    w.RunFor(30);
    double worstExcess = -1, lastBound = 0;
    int asked = 0, claimed = 0;
    while (w.Now() < o.startNtp + 4000) {
      w.RunFor(0.97);
      const ServedAnswer a = AskServer(w);
      ++asked;
      if (!a.Claimed()) continue;
      ++claimed;
      worstExcess = std::max(worstExcess, std::fabs(a.transmit - w.Now()) - a.Bound());
      lastBound = a.Bound();
    }
    std::cout << "[ info ] model " << static_cast<int>(c.model) << ", edges " << c.edgeJitter * 1000
              << " ms apart: claiming " << lastBound * 1000 << " ms at the end\n";
    EXPECT_EQ(w.CountLog("1PPSを使いません"), 0);
    EXPECT_EQ(claimed, asked);
    EXPECT_LT(worstExcess, 0);
  }
}

}  // namespace
