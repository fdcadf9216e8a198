#include "link/receiver_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"

namespace {

// A receiver link fed edges by hand, timed in milliseconds (the window of a
// PC without a high-resolution counter).
struct Edges : ::testing::Test {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 4, 5)};
  CounterScale scale{fake.counter};
  ReceiverLink link{kJupiter, scale};
  PpsTimingRecord r;
  void SetUp() override {
    r.IntervalMin = 980; r.IntervalMax = 1020; r.IntervalStatsLimit = 1100;
  }
  // An armed edge at counter value `count`, announced as valid.
  EdgeOutcome ArmedEdge(uint32_t count) {
    r.ArmPulse();
    r.MarkTimeValid();
    return Edge(count);
  }
  EdgeOutcome Edge(uint32_t count) {
    EdgeCapture e;
    e.counter = count;
    e.pcLocal = fake.clock.GetLocalTime();
    e.dsrChanges = 2;  // each capture a whole pulse: the leading edge, whatever the polarity
    return link.OnDsrChange(r, e);
  }
};

TEST_F(Edges, MillisecondWindowBoundsAreAccepted) {
  const struct { uint32_t interval; bool valid; } cases[] = {
      {980, true}, {1020, true}, {979, false}, {1021, false}, {1000, true}};
  for (const auto& c : cases) {
    ArmedEdge(5000);
    ArmedEdge(5000 + c.interval);
    EXPECT_EQ(r.TimeValid(), c.valid) << c.interval;
    EXPECT_EQ(r.EdgeInterval, c.interval);
  }
}

TEST_F(Edges, StatisticsSkipGapsAndSurviveACounterWrap) {
  ArmedEdge(0xFFFFFE00u);
  ArmedEdge(0xFFFFFE00u + 1000);  // wraps past 2^32
  EXPECT_EQ(r.EdgeInterval, 1000u);
  EXPECT_TRUE(r.TimeValid());
  ArmedEdge(0xFFFFFE00u + 3000);  // a second without a time sentence: 2 s
  EXPECT_FALSE(r.TimeValid());
  ArmedEdge(0xFFFFFE00u + 3998);
  // Only 1000 and 998 entered: the first (from counter 0) and the gap are
  // above the limit.
  EXPECT_EQ(r.Intervals.Count(), 2u);
  EXPECT_DOUBLE_EQ(r.Intervals.Mean(), 999.0);
  EXPECT_DOUBLE_EQ(r.Intervals.M2(), 2.0);
}

TEST_F(Edges, AnUnarmedEdgeOnlyMarksPpsSeen) {
  EXPECT_FALSE(r.PpsSeen());
  const EdgeOutcome outcome = Edge(1234);
  EXPECT_FALSE(outcome.armed);
  EXPECT_TRUE(r.PpsSeen());
  EXPECT_EQ(r.EdgeCount, 0u);
  EXPECT_FALSE(link.TextPending());
}

TEST_F(Edges, TimedEdgeTakesTheReceiverTimeAndKeepsTheOrderOfLines) {
  r.TimeReady = true;
  r.ReceiverDateKnown = true;
  r.UtcYear = 2025; r.UtcMonth = 12; r.UtcDay = 29; r.UtcHour = 3; r.Minute = 4; r.Second = 6;
  r.LocalHour = 12;
  const uint8_t gga[] = "$GPGGA,030404,3540.5,N,13946.0,E,1,08,1.0,40.0,M,37.0,M,,*00\r\n";
  link.OnBytes(gga, sizeof gga - 1);
  EXPECT_FALSE(ArmedEdge(7000).timeTaken);  // outside the window: armed, not taken
  const EdgeOutcome outcome = ArmedEdge(8000);
  EXPECT_TRUE(outcome.armed);
  EXPECT_TRUE(outcome.timeTaken);
  link.OnBytes(gga, 10);  // half a line: not passed yet
  const std::string& text = link.sentenceBuffer.Text();
  EXPECT_EQ(text, reinterpret_cast<const char*>(gga));
  // Both armed edges came after the line.
  EXPECT_EQ(link.edgeOffsets, (std::vector<size_t>{sizeof gga - 1, sizeof gga - 1}));
  EXPECT_EQ(r.EdgeCount, 8000u);
  EXPECT_FALSE(r.PpsArmed());
  EXPECT_EQ(link.RxEdgeTime, ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 4, 6));
  EXPECT_NEAR(link.PcEdgeTime, fake.time.Now(), 0.001);
}

// Without a date from the receiver its time of day goes on the PC's date,
// or the day before or after when local midnight lies between the two.
TEST_F(Edges, DatelessTimeTakesTheNearestDay) {
  const struct { double pcAhead; int localHour, minute, second; int day; } cases[] = {
      {0.0, 12, 4, 5, 29},       // 12:04:05 local, same day
      {-1.0, 0, 0, 0, 30},       // PC at 23:59:59 local, receiver already at midnight
      {1.0, 23, 59, 59, 29},     // PC just past midnight, receiver still before it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcAhead);
    // True time: the receiver's local time below (zone +9).
    const double truth = ReceiverTimeToNtpSeconds(2025, 12, c.day, c.localHour, c.minute, c.second) -
                         9 * 3600.0;
    fake.time.AdvanceTo(truth);
    fake.time.SetPcOffset(c.pcAhead);
    r.TimeReady = true;
    r.ReceiverDateKnown = false;
    r.LocalHour = c.localHour; r.Minute = c.minute; r.Second = c.second;
    r.IntervalMin = 0; r.IntervalMax = 0xFFFFFFFFu;
    ASSERT_TRUE(ArmedEdge(1000).timeTaken);
    EXPECT_EQ(link.RxEdgeTime, truth);
  }
}

// Reads of a 4800 Bd line (10 bits a character), timed with a 10 MHz
// counter from just before a wrap of its 32 bits. A capture at t seconds
// reads the counter and the clock at t.
struct Arrivals : ::testing::Test {
  static constexpr double kChar = 10.0 / 4800;
  static constexpr uint32_t kStart = 0xFFFF0000u;
  static constexpr double kClockAtZero = 3'976'000'000.0;
  FakePlatform fake;
  CounterScale scale{fake.counter};

  static CounterCapture At(double t) {
    CounterCapture c;
    c.counter = kStart + static_cast<uint32_t>(std::llround(t * 1e7));
    c.pcNtp = kClockAtZero + t;
    c.pcLocal = NtpSecondsToLocalTime(kClockAtZero + t, 0);
    return c;
  }
  static void Read(ReceiverLink& link, const std::string& bytes, double t) {
    link.OnBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), At(t));
  }
  // The arrival noted for each record of the text (seconds), from the
  // counter; the PC clock and the local time must say the same.
  std::vector<double> RecordArrivals(const ReceiverLink& link) {
    std::vector<double> got;
    const std::string& text = link.sentenceBuffer.Text();
    const std::vector<TextBurst> bursts = link.TextBursts();
    size_t entry = 0;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      while (entry + 1 < bursts.size() && bursts[entry + 1].offset <= at) ++entry;
      EXPECT_LT(entry, bursts.size());
      if (entry >= bursts.size()) break;
      const CounterCapture& c = bursts[entry].start;
      const double t = scale.SignedSecondsBetween(kStart, c.counter);
      EXPECT_NEAR(c.pcNtp - kClockAtZero, t, 1e-6);
      EXPECT_NEAR(LocalTimeToNtpSeconds(c.pcLocal, 0) - kClockAtZero, t, 0.0011);
      got.push_back(t);
    }
    return got;
  }
};

const std::string kZda = "$GPZDA,201530.00,04,07,2002,00,00*60\r\n";  // 38 characters

// Each record is timed by its own first byte: the arrival of the read it
// came in, moved back by the characters after it in that read.
TEST_F(Arrivals, EachRecordTakesTheArrivalOfItsOwnFirstByte) {
  const double c = kChar;
  const struct {
    const char* what;
    double characterTime;
    std::vector<std::pair<std::string, double>> reads;  // bytes, arrival
    std::vector<double> arrivals;
  } cases[] = {
      {"a sentence over three reads", c,
       {{kZda.substr(0, 10), 0.5 + 10 * c}, {kZda.substr(10, 15), 0.5 + 25 * c},
        {kZda.substr(25), 0.5 + 38 * c}},
       {0.5}},
      {"a sentence over three reads of a receiver that paused", c,
       {{kZda.substr(0, 10), 0.5 + 10 * c}, {kZda.substr(10, 15), 0.8}, {kZda.substr(25), 0.95}},
       {0.5}},
      {"a FIFO-sized first read, then byte by byte", c,
       [&] {
         std::vector<std::pair<std::string, double>> reads{{kZda.substr(0, 8), 0.1 + 8 * c}};
         for (size_t i = 8; i < kZda.size(); ++i) {
           reads.push_back({kZda.substr(i, 1), 0.1 + (i + 1) * c});
         }
         return reads;
       }(),
       {0.1}},
      {"two records in one read, the next one begun by its last byte", c,
       {{kZda + kZda + "$", 0.2 + 77 * c}, {kZda.substr(1), 0.2 + 114 * c}},
       {0.2, 0.2 + 38 * c, 0.2 + 76 * c}},
      {"character time unknown: the arrival of the read a record began in", 0,
       {{kZda.substr(0, 10), 0.3}, {kZda.substr(10), 0.4}, {kZda + kZda, 0.6}},
       {0.3, 0.6, 0.6}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ReceiverLink link{kOtherReceiver, scale};
    link.SetCharacterTime(k.characterTime);
    for (const auto& [bytes, t] : k.reads) Read(link, bytes, t);
    const std::vector<double> got = RecordArrivals(link);
    ASSERT_EQ(got.size(), k.arrivals.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], k.arrivals[i], 2e-7) << i;
  }
}

// A receiver whose output fills the line: it never idles, and each read
// holds 100 ms of it. Every sentence is still timed by its own first byte,
// never by one that came long before.
TEST_F(Arrivals, ALineThatNeverIdlesKeepsEverySentenceOnItsOwnTime) {
  ReceiverLink link{kOtherReceiver, scale};
  link.SetCharacterTime(kChar);
  std::string stream;
  std::vector<double> starts;
  while (stream.size() < 4800) {  // ten seconds
    starts.push_back(stream.size() * kChar);
    stream += kZda;
  }
  const size_t perRead = 48;
  std::vector<double> got;
  for (size_t at = 0; at < stream.size(); at += perRead) {
    const size_t n = std::min(perRead, stream.size() - at);
    Read(link, stream.substr(at, n), (at + n) * kChar);
    const std::vector<double> now = RecordArrivals(link);
    got.insert(got.end(), now.begin(), now.end());
    link.ClearText();
  }
  ASSERT_EQ(got.size(), starts.size() - (stream.size() % kZda.size() != 0));
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], starts[i], 2e-7) << i;
}

// A receiver whose bytes come at 115200 Bd while the port is set to 4800 (a
// USB CDC-ACM receiver, a pseudo-terminal, a network bridge): the reads come
// every millisecond with a dozen bytes each. No record is ever placed before
// the read ahead of its first byte was taken, and once the reads have shown
// the pace each record is placed by it (within its read's last byte time).
// A real line at the set speed keeps the set speed. Bytes faster than the
// speed of a line that has one are news (once); a line without a speed is
// told when it is opened.
TEST_F(Arrivals, BytesFasterThanTheSetSpeedAreTimedByThePaceTheyCome) {
  const double fast = 10.0 / 115200;
  const struct {
    const char* what;
    double lineCharacter;  // how fast the bytes really come
    std::string driver;    // the port's driver without a line speed, if any
    double inUse;          // the character time in use at the end
    bool told;
  } cases[] = {
      {"a port set to 4800, bytes at 115200", fast, "", fast, true},
      {"a CDC-ACM port, bytes at 115200", fast, "cdc_acm", fast, false},
      {"a pseudo-terminal, bytes at 4800", kChar, "pty", kChar, false},
      {"a real line at the set speed", kChar, "", kChar, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ReceiverLink link{kOtherReceiver, scale};
    link.SetCharacterTime(kChar);
    link.SetSpeedlessDriver(k.driver);
    const size_t perRead = std::max<size_t>(1, static_cast<size_t>(0.001 / k.lineCharacter));
    double previousRead = -1, worst = 0;
    int told = 0;
    for (int second = 0; second < 20; ++second) {
      // A burst of ten sentences at each second, read in pieces.
      std::string burst;
      for (int i = 0; i < 10; ++i) burst += kZda;
      const double begins = second + 0.1;
      int record = 0;
      for (size_t at = 0; at < burst.size(); at += perRead) {
        const size_t n = std::min(perRead, burst.size() - at);
        const double t = begins + (at + n) * k.lineCharacter;
        Read(link, burst.substr(at, n), t);
        for (const double got : RecordArrivals(link)) {
          const double truth = begins + record++ * kZda.size() * k.lineCharacter;
          // A record begun in this read is never placed before the read
          // ahead of it was taken.
          if (truth >= previousRead) {
            EXPECT_GE(got, previousRead - 1e-6);
          }
          if (second >= 2) worst = std::max(worst, std::fabs(got - truth));
        }
        link.ClearText();
        previousRead = t;
        if (link.TakePaceNews()) ++told;
      }
    }
    EXPECT_NEAR(link.CharacterTime(), k.inUse, k.inUse * 0.05);
    EXPECT_LT(worst, std::max(perRead * k.lineCharacter, 1e-4));
    EXPECT_EQ(told, k.told ? 1 : 0);
  }
}

}  // namespace
