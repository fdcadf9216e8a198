// How closely the PC clock is kept on the receiver's time in the simulated
// world: one hour with a PC clock 40 ppm fast whose rate wanders by +-1 ppm
// over half an hour, the edge worker waking 0..50 us late. Each figure is
// given with the frequency loop (`FreqAdjust` on) and with steps only, from
// the same world.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sim/network_world.h"
#include "sim/sim_world.h"

namespace {

constexpr double kHour = 3600;
constexpr double kWarmUp = 600;  // connecting, the first step and the pull-in: not counted

SimOptions World(bool loop) {
  SimOptions o;
  o.pcOffset = -1.3;
  o.pcDrift = 40e-6;
  o.pcWander = 1e-6;
  o.wanderPeriod = 1800;
  o.edgeWakeJitter = 50e-6;
  o.seed = 7;
  o.freqAdjust = loop;
  return o;
}

struct Figures {
  double medianUs = 0, p99Us = 0;
  double acceptedShare = 0;
  size_t stepsAfterFirst = 0;
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// The PC error once a second over the hour after the warm-up.
Figures RunHour(SimOptions o) {
  SimWorld w(o);
  w.Connect();
  w.RunFor(kWarmUp);
  uint32_t lastEdge = w.app.servedReference.Count();
  int accepted = 0;
  w.afterEvent = [&] {
    if (w.app.servedReference.Count() != lastEdge) {
      lastEdge = w.app.servedReference.Count();
      ++accepted;
    }
  };
  std::vector<double> errors;
  for (int s = 0; s < kHour; ++s) {
    w.RunFor(1);
    errors.push_back(std::fabs(w.PcError()) * 1e6);
  }
  Figures f;
  f.medianUs = Quantile(errors, 0.5);
  f.p99Us = Quantile(errors, 0.99);
  f.acceptedShare = accepted / kHour;
  f.stepsAfterFirst = w.steps.size() > 0 ? w.steps.size() - 1 : 0;
  return f;
}

// Without 1PPS: the second from the sentences, whose bursts stray +-5 ms.
double SentenceMedianMs(bool loop) {
  SimOptions o = World(loop);
  o.pps = false;
  o.burstSpread = 0.005 / std::sqrt(3.0);  // uniform over +-5 ms
  SimWorld w(o);
  w.Connect();
  w.RunFor(kWarmUp);
  std::vector<double> errors;
  for (int s = 0; s < kHour; ++s) {
    w.RunFor(1);
    errors.push_back(std::fabs(w.PcError()) * 1e3);
  }
  return Quantile(errors, 0.5);
}

// The PC clock's rate jumps by 1 ppm: seconds until its error is back under
// 50 us for good (0: it never left), watched for 10 minutes, and the largest
// error meanwhile.
struct Recovery {
  double seconds = 0, peakUs = 0;
};
Recovery RecoverFromJump(bool loop) {
  SimWorld w(World(loop));
  w.Connect();
  w.RunFor(kWarmUp);
  w.fake.time.SetDrift(40e-6 + 1e-6);
  Recovery r;
  for (int s = 1; s <= 600; ++s) {
    w.RunFor(1);
    const double error = std::fabs(w.PcError());
    if (error >= 50e-6) r.seconds = s;
    r.peakUs = std::max(r.peakUs, error * 1e6);
  }
  return r;
}

// Without 1PPS, a PC clock 100 ppm fast, the loop on: the served time (the
// PC clock) against its claim at every 100 ms over the hour after the
// warm-up, the median error and the steps after the first.
struct Claimed {
  double worstExcessMs = 0, medianMs = 0;
  size_t stepsAfterFirst = 0;
};
Claimed SentencesAt100Ppm() {
  SimOptions o;
  o.pps = false;
  o.pcDrift = 100e-6;
  o.freqAdjust = true;
  SimWorld w(o);
  w.Connect();
  w.RunFor(kWarmUp);
  const size_t stepsBefore = w.steps.size();
  double worst = -1;
  std::vector<double> errors;
  for (int i = 0; i < kHour * 10; ++i) {
    w.RunFor(0.1);
    const ServiceClaim c = w.app.ServiceClaimNow();
    if (c.stratum < 1 || c.stratum > 15) continue;
    const double error = std::fabs(w.PcError());
    worst = std::max(worst, error - (c.rootDelay / 2 + c.rootDispersion));
    errors.push_back(error);
  }
  return {worst * 1e3, Quantile(errors, 0.5) * 1e3, w.steps.size() - std::min(stepsBefore, w.steps.size())};
}

// Network mode, a PC clock 20 ppm fast, asked every 10 minutes, for 4 hours.
Claimed NetworkAt20Ppm() {
  NetworkWorld w(20e-6, 10, 0);
  const NetworkWorld::Figures f = w.Run(4 * kHour);
  return {f.worstExcess * 1e3, Quantile(f.errors, 0.5) * 1e3, 0};
}

}  // namespace

int main() {
  std::printf("PC clock discipline in the simulated world: %.0f s after a %.0f s warm-up,\n"
              "PC clock 40 ppm fast wandering +-1 ppm over 30 min, edge worker waking 0..50 us late\n\n",
              kHour, kWarmUp);
  const Figures loop = RunHour(World(true));
  const Figures steps = RunHour(World(false));
  std::printf("%-44s %14s %14s %10s\n", "figure", "with the loop", "steps only", "target");
  std::printf("%-44s %11.1f us %11.1f us %10s\n", "median |PC error|", loop.medianUs, steps.medianUs,
              "<= 10 us");
  std::printf("%-44s %11.1f us %11.1f us %10s\n", "99th percentile |PC error|", loop.p99Us, steps.p99Us,
              "<= 50 us");
  std::printf("%-44s %12.1f %% %12.1f %% %10s\n", "share of good edges accepted",
              loop.acceptedShare * 100, steps.acceptedShare * 100, ">= 99 %");
  std::printf("%-44s %14zu %14zu %10s\n", "steps after the first", loop.stepsAfterFirst,
              steps.stepsAfterFirst, "0");
  std::printf("%-44s %11.2f ms %11.2f ms %10s\n", "without 1PPS (sentences +-5 ms): median |error|",
              SentenceMedianMs(true), SentenceMedianMs(false), "<= 5 ms");
  const Recovery jumpLoop = RecoverFromJump(true), jumpSteps = RecoverFromJump(false);
  std::printf("%-44s %12.0f s %12.0f s %10s\n", "1 ppm frequency jump: back under 50 us after",
              jumpLoop.seconds, jumpSteps.seconds, "<= 120 s");
  std::printf("%-44s %11.1f us %11.1f us\n", "  largest |PC error| in the 10 min after it", jumpLoop.peakUs,
              jumpSteps.peakUs);
  // The claim: every answer's error within root delay / 2 + root dispersion.
  std::printf("\n%-44s %14s %14s %14s\n", "served time against its claim (loop on)", "median |error|",
              "worst excess", "target");
  const Claimed sentences = SentencesAt100Ppm();
  std::printf("%-44s %11.2f ms %11.2f ms %14s\n", "without 1PPS, PC 100 ppm fast (1 h)", sentences.medianMs,
              sentences.worstExcessMs, "excess < 0");
  std::printf("%-44s %14zu\n", "  steps after the warm-up", sentences.stepsAfterFirst);
  const Claimed network = NetworkAt20Ppm();
  std::printf("%-44s %11.2f ms %11.2f ms %14s\n", "network mode, PC 20 ppm fast, NtpIntv 10 (4 h)",
              network.medianMs, network.worstExcessMs, "excess < 0");
  return 0;
}
