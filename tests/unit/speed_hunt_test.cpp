// Hunting the receiver's line speed: what counts as received at the right
// speed, the order of the speeds, and the program finding a receiver at
// another speed than the set one, in virtual time, with the bytes a UART at
// a wrong speed makes of the receiver's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/connection.h"
#include "app/speed_evidence.h"
#include "app/speed_hunt.h"
#include "app/startup.h"
#include "app/tick.h"
#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"
#include "receiver/receiver_generator.h"

namespace {

TEST(SpeedEvidence, OnlyRecordsGarbageCannotFormCount) {
  const struct {
    const char* text;
    bool right;
  } cases[] = {
      {"$GPGSV,1,1,00*79\r\n", true},
      {"$GPGSV,1,1,00*79", true},  // cut short at the end of the read
      {"$GPGSV,1,1,00*7A\r\n", false},        // wrong checksum
      {"$$GPGSV,1,1,00*79\r\n", true},        // summed after both '$'
      {"$$GPGSV,1,1,00*5D\r\n", false},       // summed over the second '$' too
      {"$GPGSV,1,1,00\r\n", false},           // none: one alone is not enough
      {"$GPGSV,1,1,00\r\n$GPGGA,035710,,,,,0,00,,,M,,M,,\r\n", true},  // two are
      {"$GPGSV,1,1,00\r\n$GPGSV,1,\x01,00\r\n", false},  // not printable
      {"$GPGSV,1,1,00\r\n$GPGSV,1,1,00", false},         // cut short
      {"$GPGSV,1,1,00*7\r\n", false},         // half a checksum
      {"$gpgsv,1,1,00*19\r\n", false},        // no sentence name
      {"$G,1,1,00*2C\r\n", false},            // too short a name
      {"$PFEC,GPtps,3*5C\r\n$X", false},      // bad checksum (5B is right), then a stray '$'
      {"=PPS,,", false},                      // a line that is no sentence
      {"#1002,dummy,", false},                // other frame lines count for nothing
      {"#1000,1,8,3540.8742N,13946.0275E,40.0M,37.0M,0,2025/12/29,", false},
      {"#1108,1,03:57:10,", false},           // one time mark alone
      {"#1108,1,03:57:10,#1108,1,03:57:11,", true},
      {"#1108,0,23:59:59,#1108,0,00:00:00,", true},  // over midnight, without a fix
      {"#1108,1,03:57:10,#1108,1,03:57:12,", false},  // not one second apart
      {"#1108,1,25:57:10,#1108,1,25:57:11,", false},  // times that cannot be
      {"#1108,7,03:57:10,#1108,7,03:57:11,", false},
      {"$GPGSV,1,1,00*7A\r\n=PPS,,#1108,1,03:57:10,$GPGSV,1,1,00*79\r\n", true},
  };
  for (const auto& c : cases) {
    SpeedEvidence e;
    EXPECT_EQ(e.Take(c.text), c.right) << c.text;
  }
  // Time marks confirm each other across reads; a reset forgets them.
  SpeedEvidence e;
  EXPECT_FALSE(e.Take("#1108,1,03:57:10,"));
  EXPECT_TRUE(e.Pending());
  EXPECT_TRUE(e.Take("#1108,1,03:57:11,"));
  e.Reset();
  EXPECT_FALSE(e.Pending());
  EXPECT_FALSE(e.Take("#1108,1,03:57:12,"));
}

TEST(SpeedHunt, TriesTheSetSpeedThenTheOthersRoundAndRound) {
  const struct {
    uint32_t set;
    std::vector<uint32_t> next;
  } cases[] = {
      {4800, {9600, 19200, 38400, 57600, 115200, 4800, 9600}},
      {38400, {57600, 115200, 4800, 9600, 19200, 38400}},
      {115200, {4800, 9600}},
      {256000, {4800, 9600, 19200, 38400, 57600, 115200, 256000}},  // not a usual speed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    SpeedHunt hunt;
    hunt.Start(c.set);
    EXPECT_EQ(hunt.Speed(), c.set);
    for (uint32_t want : c.next) {
      int ticks = 1;
      while (!hunt.Tick()) ++ticks;
      EXPECT_EQ(ticks, SpeedHunt::kTicksPerSpeed);
      EXPECT_EQ(hunt.Next(0), want);
    }
  }
}

TEST(SpeedHunt, ALoneTimeMarkGetsTimeForItsSuccessorAndAFindEndsTheHunt) {
  SpeedHunt hunt;
  hunt.Start(4800);
  for (int i = 1; i < SpeedHunt::kTicksPerSpeed; ++i) EXPECT_FALSE(hunt.Tick());
  EXPECT_FALSE(hunt.Take("#1108,1,03:57:10,"));
  for (int i = 0; i < SpeedHunt::kTicksToConfirm; ++i) EXPECT_FALSE(hunt.Tick()) << i;
  EXPECT_TRUE(hunt.Take("#1108,1,03:57:11,"));
  EXPECT_FALSE(hunt.Hunting());
  EXPECT_FALSE(hunt.FoundOtherSpeed());  // the set one
  EXPECT_FALSE(hunt.Tick());
  EXPECT_FALSE(hunt.Take("$GPGSV,1,1,00*79\r\n"));  // found once only

  // Bytes read before a change of speed belong to the speed before.
  hunt.Start(4800);
  EXPECT_FALSE(hunt.ReadBeforeChange(5));
  hunt.Next(1000);
  EXPECT_TRUE(hunt.ReadBeforeChange(999));
  EXPECT_TRUE(hunt.ReadBeforeChange(0xFFFFFF00u));  // before, across the wrap
  EXPECT_FALSE(hunt.ReadBeforeChange(1000));
  EXPECT_FALSE(hunt.ReadBeforeChange(5000));
}

// The bytes a UART reading at `readBaud` gets from bytes sent back to back
// at `sendBaud` (8 data bits, one stop bit): it takes any low level as a
// start bit and samples each bit in the middle of its own bit time, as a
// real one does; at the same speed they are the bytes sent.
std::vector<uint8_t> ReadAtSpeed(const std::vector<uint8_t>& sent, uint32_t sendBaud, uint32_t readBaud) {
  if (sendBaud == readBaud) return sent;
  std::vector<bool> bits;
  for (uint8_t byte : sent) {
    bits.push_back(false);
    for (int k = 0; k < 8; ++k) bits.push_back((byte >> k) & 1);
    bits.push_back(true);
  }
  const double ts = 1.0 / sendBaud, tr = 1.0 / readBaud;
  auto level = [&](double t) {
    const double i = std::floor(t / ts);
    return i < 0 || i >= static_cast<double>(bits.size()) || bits[static_cast<size_t>(i)];
  };
  std::vector<uint8_t> out;
  double t = 0;
  while (true) {
    size_t i = static_cast<size_t>(std::floor(t / ts));
    while (i < bits.size() && bits[i]) ++i;
    if (i >= bits.size()) break;
    const double start = std::max(t, i * ts);
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) byte |= static_cast<uint8_t>(level(start + (1.5 + k) * tr)) << k;
    out.push_back(byte);
    t = start + 9.5 * tr;
  }
  return out;
}

struct SpeedHunting : ::testing::Test {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 57, 10)};  // 12:57:10 local
  App app{fake.platform};
  void SetUp() override {
    PrepareToRun(app);
    FormShow(app);
  }
  // Runs `seconds` of 100 ms ticks with a receiver sending `model`'s bursts
  // at `baud` (none: silent), each burst read at the port's speed then.
  void Run(double seconds, std::optional<ReceiverModel> model, uint32_t baud) {
    GeneratorOptions options;
    if (model) options.model = *model;
    const ReceiverGenerator receiver(options);
    for (int tick = 0; tick < std::lround(seconds * 10); ++tick) {
      fake.time.Advance(0.1);
      ++ticks_;
      if (model && ticks_ % 10 == 1 && fake.serial.sink) {
        const int64_t unixSecond = std::llround(std::floor(fake.time.Now())) - 2208988800LL;
        for (const Burst& burst : receiver.BurstsAfterEdge(unixSecond)) {
          const std::vector<uint8_t> read = ReadAtSpeed(burst.bytes, baud, fake.serial.speed);
          for (size_t at = 0; at < read.size() && fake.serial.sink; at += 1024) {
            fake.serial.sink->OnBytes(read.data() + at, std::min<size_t>(1024, read.size() - at));
          }
        }
      }
      TickProc(app);
    }
  }
  int Logged(const std::string& text) const {
    int n = 0;
    for (const std::string& line : app.log.MemoLog()) n += line.find(text) != std::string::npos;
    return n;
  }
  int ticks_ = 0;
};

// The speed is found whatever the receiver kind and whether it sends text
// or frames; the garbage read at the wrong speeds before it counts for
// nothing. The speed found is told, becomes the running setting, and the
// reception goes on as usual.
TEST_F(SpeedHunting, AReceiverAtAnotherSpeedIsFound) {
  const struct {
    int32_t kind;
    ReceiverModel model;
    uint32_t baud;
    std::vector<uint32_t> tried;
    int32_t index;
  } cases[] = {
      {kJupiter, ReceiverModel::MultiGnss, 9600, {9600}, 6},  // the default kind
      {kJupiter, ReceiverModel::JupiterBinary, 38400, {9600, 19200, 38400}, 9},
      {kCca370h, ReceiverModel::Cca370h, 115200, {9600, 19200, 38400, 57600, 115200}, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    app.settings.Receiver = c.kind;
    app.settings.serial.boudRate = 5;  // 4800
    fake.serial.speeds.clear();
    const int started = Logged("接続開始(");
    Connect(app);
    ASSERT_EQ(fake.serial.lastLine.baud, 4800u);
    Run(20, c.model, c.baud);
    const std::string told = std::to_string(c.baud) + "bpsで受信しました";
    EXPECT_EQ(fake.serial.speeds, c.tried);
    EXPECT_EQ(Logged(told), 1);
    EXPECT_EQ(app.settings.serial.boudRate, c.index);
    EXPECT_FALSE(app.Receiver()->speedHunt.Hunting());
    EXPECT_DOUBLE_EQ(app.Receiver()->link.CharacterTime(), 10.0 / c.baud);
    EXPECT_EQ(Logged("接続開始("), started + 1);
    // The stored settings stay as they were.
    EXPECT_FALSE(fake.store.exists);
    Disconnect(app);
  }
}

// Every simulated receiver at every speed, read by "その他" (text), and the
// binary ones by the kind whose frames they send: found at its own speed
// and never at another, whatever the garbage read there; at a speed not
// hunted, never.
TEST_F(SpeedHunting, NoReceiverIsFoundAtAWrongSpeed) {
  const struct { ReceiverModel model; int32_t kind; } receivers[] = {
      {ReceiverModel::JupiterNmea, kOtherReceiver}, {ReceiverModel::JupiterBinary, kJupiter},
      {ReceiverModel::Gt77, kOtherReceiver},        {ReceiverModel::Cca370h, kCca370h},
      {ReceiverModel::Garmin, kOtherReceiver},      {ReceiverModel::MultiGnss, kOtherReceiver}};
  for (const auto& [model, kind] : receivers) {
    app.settings.Receiver = kind;
    for (const uint32_t baud : {1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u}) {
      SCOPED_TRACE(testing::Message() << ReceiverModelName(model) << " at " << baud);
      app.settings.serial.boudRate = 5;
      Connect(app);
      Run(40, model, baud);
      const SpeedHunt& hunt = app.Receiver()->speedHunt;
      if (baud < 4800) {
        EXPECT_TRUE(hunt.Hunting());
      } else {
        EXPECT_FALSE(hunt.Hunting());
        EXPECT_EQ(hunt.Speed(), baud);
      }
      Disconnect(app);
    }
  }
}

TEST_F(SpeedHunting, TheFindIsShownAtOnceAndTheNextConnectionHuntsAgain) {
  app.settings.Receiver = kOtherReceiver;  // the kind that fits the receiver
  Connect(app);
  for (int i = 0; i < 40 && app.view.StatusBar.find("bps") == std::string::npos; ++i) {
    Run(0.1, ReceiverModel::MultiGnss, 9600);
  }
  EXPECT_EQ(app.view.StatusBar, "9600bpsで受信しました");
  Disconnect(app);

  // Reconnected: the found speed is the set one now, and a receiver that
  // has gone back to 4800 is found again.
  Connect(app);
  EXPECT_EQ(fake.serial.lastLine.baud, 9600u);
  EXPECT_TRUE(app.Receiver()->speedHunt.Hunting());
  Run(40, ReceiverModel::MultiGnss, 4800);
  EXPECT_EQ(Logged("4800bpsで受信しました"), 1);
  EXPECT_EQ(app.settings.serial.boudRate, 5);
}

TEST_F(SpeedHunting, AReceiverAtTheSetSpeedIsNotHunted) {
  Connect(app);
  Run(20, ReceiverModel::JupiterNmea, 4800);
  EXPECT_TRUE(fake.serial.speeds.empty());
  EXPECT_EQ(Logged("bpsで受信しました"), 0);
  EXPECT_EQ(app.settings.serial.boudRate, 5);
}

// Nothing usable at any speed (a receiver at 2400, which no speed tried
// reads, or silence): the speeds go round and round, nothing is taken for a
// find, and "受信できません!!" is told every 10 s as before.
TEST_F(SpeedHunting, NothingAtAnySpeedStillSaysNothingIsReceived) {
  for (const std::optional<ReceiverModel> model :
       {std::optional<ReceiverModel>(ReceiverModel::Cca370h), std::optional<ReceiverModel>()}) {
    app.settings.Receiver = kOtherReceiver;  // takes text, Jupiter and CCA-370H frames
    fake.serial.speeds.clear();
    Connect(app);
    Run(40, model, 2400);
    EXPECT_GE(fake.serial.speeds.size(), 10u);
    EXPECT_TRUE(app.Receiver()->speedHunt.Hunting());
    EXPECT_EQ(Logged("bpsで受信しました"), 0);
    EXPECT_EQ(app.settings.serial.boudRate, 5);
    EXPECT_NE(app.view.StatusBar.find("受信できません!!"), std::string::npos) << app.view.StatusBar;
    Disconnect(app);
  }
}

// A port that takes no speed ends the hunt instead of trying forever.
TEST_F(SpeedHunting, APortThatRefusesEverySpeedEndsTheHunt) {
  fake.serial.refuseSpeed = true;
  Connect(app);
  Run(5, std::nullopt, 0);
  EXPECT_FALSE(app.Receiver()->speedHunt.Hunting());
  EXPECT_TRUE(fake.serial.speeds.empty());
}

}  // namespace
