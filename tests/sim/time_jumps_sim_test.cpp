// Time that jumps under the program, in the simulated world: the PC
// suspended and resumed, its clock set by another program, its counter
// changing rate. No answer to the LAN may be further from the true time
// than it claims, and the PC clock is never set wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sim/served_answer.h"
#include "sim/sim_world.h"

namespace {

// Answers to a LAN client every `every` seconds for `seconds`: how far the
// worst claimed one lay beyond its own bound, for how long claimed answers
// were untrue, and whether the last one was claimed.
struct AnswerWatch {
  double worstBeyond = 0;
  double untrueSeconds = 0;
  int claimed = 0;
  bool lastClaimed = false;
  void Run(SimWorld& w, double seconds, double every = 0.05) {
    for (double t = 0; t < seconds; t += every) {
      w.RunFor(every);
      const ServedAnswer a = AskServer(w);
      lastClaimed = a.Claimed();
      if (!a.Claimed()) continue;
      ++claimed;
      const double beyond = std::fabs(a.transmit - w.Now()) - a.Bound();
      if (beyond > 0) {
        worstBeyond = std::max(worstBeyond, beyond);
        untrueSeconds += every;
      }
    }
  }
};

// Runs until the true time is `phase` into a second.
void RunToPhase(SimWorld& w, double phase) {
  const double now = w.Now();
  double to = std::floor(now) + phase;
  if (to <= now) to += 1;
  w.RunFor(to - now);
}

// A suspend (the counter stops, the PC clock runs on and comes back off by
// the RTC's error) or another program setting the clock, with and without
// 1PPS, at two places in the second: the 1PPS already armed by the
// sentences for an edge that has not come (0.7), or not yet (0.05). The
// jump is noticed at once and told once; nothing from before it is served
// or measured; the claim drops until the clock is checked again, which is
// at once; and the PC clock ends right, never set by a stale edge.
TEST(TimeJumpsSim, AJumpIsNoticedAndNothingFromBeforeItIsServed) {
  struct Case {
    const char* name;
    bool pps, freqAdjust;
    double sleep;   // seconds suspended; 0: the clock set by another program
    double offset;  // the PC clock's error after the jump (RTC error, or the other program's)
    double phase;
    const char* told;
    bool noBootClock = false;  // the suspend is seen as the PC clock moving on
  };
  const Case cases[] = {
      {"1PPS, 120 s asleep", true, false, 120, 0, 0.7, "時刻の飛びを検出しました(休止から復帰"},
      {"1PPS, 600 s asleep", true, false, 600, 0, 0.05, "時刻の飛びを検出しました(休止から復帰"},
      {"1PPS and the loop, 120 s asleep, RTC 0.5 s off", true, true, 120, 0.5, 0.7,
       "時刻の飛びを検出しました(休止から復帰"},
      {"sentences, 120 s asleep, RTC 0.5 s off", false, false, 120, 0.5, 0.7,
       "時刻の飛びを検出しました(休止から復帰"},
      {"1PPS, set 0.5 s on by another program", true, false, 0, 0.5, 0.7,
       "時刻の飛びを検出しました(他のプログラムが時計を変更"},
      {"sentences, set 0.3 s back by another program", false, false, 0, -0.3, 0.05,
       "時刻の飛びを検出しました(他のプログラムが時計を変更"},
      {"1PPS, 120 s asleep, no boot clock", true, false, 120, 0, 0.7, "時刻の飛びを検出しました(", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimOptions o;
    o.pps = c.pps;
    o.freqAdjust = c.freqAdjust;
    o.pcOffset = 0.4;
    SimWorld w(o);
    w.app.settings.LogRequests = 0;
    w.fake.counter.hasBootClock = !c.noBootClock;
    w.Connect();
    w.RunFor(100);
    ASSERT_TRUE(AskServer(w).Claimed());
    RunToPhase(w, c.phase);
    const size_t stepsBefore = w.steps.size();
    if (c.sleep > 0) {
      w.Suspend(c.sleep, c.offset);
      w.RunFor(c.sleep);
    } else {
      w.fake.time.SetPcOffset(w.PcError() + c.offset);
    }
    AnswerWatch watch;
    watch.Run(w, 30);
    EXPECT_EQ(watch.worstBeyond, 0) << "claimed answers untrue for " << watch.untrueSeconds << " s";
    EXPECT_TRUE(watch.lastClaimed);
    EXPECT_EQ(w.CountLog(c.told), 1);
    for (size_t i = stepsBefore; i < w.steps.size(); ++i) {
      EXPECT_LT(std::fabs(w.steps[i].errorAfter), 0.05) << "step " << i;
    }
    EXPECT_LT(std::fabs(w.PcError()), c.pps ? 1e-3 : 0.05);
  }
}

// Nothing is told of a run without jumps, whatever the PC clock's rate,
// the program's own steps and slews, and the scatter of the edges' wake-ups
// (which the interval window refuses now and then, on either side).
TEST(TimeJumpsSim, OwnStepsADriftingClockAndAJitteryPulseAreNoJump) {
  for (const bool freqAdjust : {false, true}) {
    SCOPED_TRACE(freqAdjust ? "loop" : "steps");
    SimOptions o;
    o.pcOffset = -2.5;
    o.pcDrift = 300e-6;
    o.edgeWakeJitter = 50e-6;
    o.freqAdjust = freqAdjust;
    SimWorld w(o);
    w.Connect();
    w.RunFor(1800);
    EXPECT_GE(w.steps.size(), 1u);
    EXPECT_EQ(w.CountLog("時刻の飛び"), 0);
    EXPECT_EQ(w.CountLog("1PPS信号の間隔が変わりました"), 0);
  }
}

// The counter changes rate under a running 1PPS (the system changed its
// clock source): its edges fall outside the interval window learned before.
// Once several in a row agree with each other the window follows them, it
// is told once, and the 1PPS keeps the clock. Edges that keep falling
// outside without agreeing (a pulse grown 2 ms of jitter) are never
// followed; the sentences then keep the clock. From the first edge that
// shows the change on, no answer claims more than is known (until then the
// change cannot be seen).
TEST(TimeJumpsSim, TheIntervalWindowFollowsACounterThatChangesRate) {
  const struct {
    double rate;
    bool freqAdjust;
    double jitter;  // the edge worker wakes up to this late from now on
  } cases[] = {{50e-6, false, 0}, {-50e-6, false, 0}, {200e-6, true, 0}, {0, false, 2e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate * 1e6 << " ppm" << (c.freqAdjust ? ", loop" : "")
                                      << (c.jitter > 0 ? ", jitter" : ""));
    SimOptions o;
    o.pcDrift = 20e-6;
    o.freqAdjust = c.freqAdjust;
    SimWorld w(o);
    w.app.settings.LogRequests = 0;
    w.Connect();
    w.RunFor(620);  // past the first recalibration: the window is narrow
    RunToPhase(w, 0.01);  // just after an edge
    w.fake.counter.SetRateError(c.rate);
    w.options.edgeWakeJitter = c.jitter;
    w.RunFor(1.0);
    AnswerWatch watch;
    watch.Run(w, 1200, 1.0);
    EXPECT_EQ(watch.worstBeyond, 0) << "claimed answers untrue for " << watch.untrueSeconds << " s";
    EXPECT_TRUE(watch.lastClaimed);
    const bool followed = c.jitter == 0;
    EXPECT_EQ(w.CountLog("1PPS信号の間隔が変わりました"), followed ? 1 : 0);
    EXPECT_EQ(w.app.Receiver()->time.TakenEdgeFresh(), followed);
    EXPECT_EQ(w.app.discipline.State().source, followed ? ClockSource::kPps : ClockSource::kSentences);
    // Held by the loop, or within a step of the 20 ppm drift without it.
    EXPECT_LT(std::fabs(w.PcError()), c.freqAdjust ? 100e-6 : 0.031);
  }
}

}  // namespace
