#include "timekeeping/label_cycles.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_platform.h"

namespace {

using V = LabelCycles::Verdict;

// Fix sentences' labels in the order real receivers send them, and what each
// is to the second.
TEST(LabelCycles, WhichLabelsStartASecond) {
  const struct {
    const char* what;
    std::vector<double> labels;
    std::vector<V> verdicts;
  } cases[] = {
      {"1 Hz, GGA and RMC", {10, 10, 11, 11}, {V::kStarts, V::kSameCycle, V::kStarts, V::kSameCycle}},
      {"fix not on the second", {10.799, 10.799, 11.799}, {V::kStarts, V::kSameCycle, V::kStarts}},
      {"5 Hz", {10.0, 10.2, 10.4, 10.6, 10.8, 11.0, 11.2},
       {V::kStarts, V::kOther, V::kOther, V::kOther, V::kOther, V::kStarts, V::kOther}},
      // The whole-second fix of 12 is lost: 12.2 does not take its place.
      {"5 Hz, a lost whole second", {10.0, 10.2, 11.0, 11.2, 11.4, 11.6, 11.8, 12.2, 12.4, 13.0},
       {V::kStarts, V::kOther, V::kStarts, V::kOther, V::kOther, V::kOther, V::kOther, V::kOther,
        V::kOther, V::kStarts}},
      // A 10 Hz receiver met mid-second: its phase is learned at the next second.
      {"10 Hz from .6", {19.6, 19.7, 19.8, 19.9, 20.0, 20.1},
       {V::kStarts, V::kOther, V::kOther, V::kOther, V::kStarts, V::kOther}},
      // A 1 Hz receiver whose first label had another fraction.
      {"phase settles", {53.71, 53.408, 54.408, 55.408}, {V::kStarts, V::kOther, V::kStarts, V::kStarts}},
      // Fixes not put on the second: ".99" names the second it stands under.
      {"1 Hz drifting under the second", {10.01, 11.0, 11.99, 12.98, 13.99, 15.0},
       {V::kStarts, V::kStarts, V::kStarts, V::kStarts, V::kStarts, V::kStarts}},
      {"under the second, phase learned", {9.71, 9.01, 10.01, 11.0, 11.99, 12.98, 14.0},
       {V::kStarts, V::kOther, V::kStarts, V::kStarts, V::kStarts, V::kStarts, V::kStarts}},
      // Drifting further, a second apart: still a fix a second.
      {"1 Hz drifting across .97", {20.99, 21.975, 22.96, 23.95},
       {V::kStarts, V::kStarts, V::kStarts, V::kStarts}},
      {"midnight", {86399.0, 0.0, 1.0}, {V::kStarts, V::kStarts, V::kStarts}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabelCycles cycles;
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(cycles.TakeFixLabel(c.labels[i]), c.verdicts[i]) << i;
    }
  }
}

// Arrivals on a 10 MHz counter, `at` seconds.
struct CycleArrival : ::testing::Test {
  VirtualTime time{3'976'000'000.0};
  FakeCounter counter{time};
  CounterScale scale{counter};
  static CounterCapture at(double t) {
    CounterCapture c;
    c.counter = static_cast<uint32_t>(t * 1e7);
    return c;
  }
};

// Where a cycle began: the earliest record naming its time that the line
// could have carried right before the fix sentence.
TEST_F(CycleArrival, BeginsAtTheCyclesFirstRecord) {
  const struct {
    const char* what;
    double zdaAt, fixAt;
    uint64_t zdaPosition, fixPosition;
    bool fromZda;
  } cases[] = {
      // ZDA, then GNS 36 bytes later at 4800 Bd: the cycle began at the ZDA.
      {"ZDA leads", 1.100, 1.175, 1000, 1036, true},
      // A ZDA naming the next second at the end of the burst before, then
      // an idle line: not this cycle's beginning.
      {"ZDA of the next second", 0.360, 1.100, 1000, 1036, false},
      {"too long before", 0.400, 1.100, 1000, 1400, false},
      {"after the fix", 1.200, 1.100, 1040, 1036, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabelCycles cycles;
    cycles.NoteLabel(5.0, at(c.zdaAt), c.zdaPosition);
    cycles.NoteLabel(6.0, at(c.fixAt + 0.3), c.fixPosition + 500);  // another label between
    const CounterCapture first = cycles.CycleArrival(5.0, at(c.fixAt), c.fixPosition, at(c.fixAt), scale);
    EXPECT_EQ(first.counter, at(c.fromZda ? c.zdaAt : c.fixAt).counter);
  }
}

// The burst the fix sentence came in began with a record that was not read
// (a GGA with a bad checksum): its first byte is the cycle's, unless a
// record naming another time came after it (a line that never went quiet).
TEST_F(CycleArrival, BeginsWithTheBurst) {
  const struct { const char* what; double burstAt, otherAt; bool fromBurst; } cases[] = {
      {"a dropped first sentence", 1.100, 0.400, true},
      {"the burst of the cycle before", 0.900, 1.000, false},
      {"a line busy for long", 0.300, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabelCycles cycles;
    if (c.otherAt >= 0) cycles.NoteLabel(4.0, at(c.otherAt), 900);
    cycles.NoteLabel(5.0, at(1.250), 1070);
    const CounterCapture first = cycles.CycleArrival(5.0, at(1.250), 1070, at(c.burstAt), scale);
    EXPECT_EQ(first.counter, at(c.fromBurst ? c.burstAt : 1.250).counter);
  }
}

}  // namespace
