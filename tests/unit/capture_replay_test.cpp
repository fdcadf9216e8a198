#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "link/jupiter_frame.h"
#include "receiver/capture_replay.h"
#include "receiver/gpssim_args.h"
#include "receiver/sentence_retiming.h"
#include "receiver/utc_fields.h"
#include "support/captures.h"

namespace {

using sim::CaptureCycle;
using sim::CaptureRecord;
using sim::CaptureReplay;
using sim::RecordKind;
using sim::ReplayBurst;
using sim::ReplayOptions;

constexpr int64_t k2026_12_13_094149 = 1797154909;
constexpr int64_t k2024_12_31_235959 = 1735689599;

std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(QUOR_CAPTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Joined(const std::vector<CaptureRecord>& records) {
  std::string all;
  for (const CaptureRecord& r : records) all += r.bytes;
  return all;
}

// The sentences (whole lines) of a burst.
std::vector<std::string> Sentences(const std::string& bytes) {
  std::vector<std::string> out;
  for (const CaptureRecord& r : sim::SplitCapture(bytes))
    if (r.kind == RecordKind::kSentence) out.push_back(r.bytes);
  return out;
}

std::string Field(const std::string& sentence, size_t index) {
  return std::string(sim::BodyField(sim::ReadSentence(sentence).body, index));
}

// "ddmmyy" of a Unix second.
std::string Ddmmyy(int64_t unix) {
  const sim::UtcFields u = sim::BreakDownUtc(unix);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", u.day, u.month, u.year % 100);
  return text;
}

struct CaptureCase {
  const char* file;
  size_t cycles;
  size_t unlabelled;  // cycles without a label
  int periodMs;
  size_t ubx, jupiter;
  size_t ahead;  // ZDA and GLL in a cycle whose label is a second before theirs
};

// What each capture is made of. Cycles: one per distinct label, except a ZDA
// that names the next second at the end of its burst (mr-350p), and the
// seconds of a receiver without time (telit) or with binary frames only
// (zodiac); saab-r4's "130711" and "130711.00" are one label. Only mr-350p
// names the coming second at the end of each burst; garmin48's GLL of the
// next second starts a cycle of its own, but its last one, with no fix
// after it to tell, stays in the last cycle.
const CaptureCase kCaptures[] = {
    {"beidou-bd.log", 10, 0, 1000, 0, 0, 0},
    {"bu353s4.log", 25, 0, 1000, 0, 0, 0},
    {"ericsson-gru04-02-70sec.log", 71, 0, 1000, 0, 0, 0},
    {"firefly-II.log", 23, 0, 1000, 0, 0, 0},
    {"furuno_gl_ga.log", 16, 0, 1000, 0, 0, 0},
    {"garmin17n.log", 2, 0, 1000, 0, 0, 0},
    {"garmin38.log", 6, 0, 2000, 0, 0, 0},
    {"garmin48.log", 13, 0, 1000, 0, 0, 1},
    {"hp58534a.log", 2, 0, 1000, 0, 0, 0},
    {"humminbird-M37.log", 33, 0, 1000, 0, 0, 0},
    {"meinberg-gps164.log", 90, 0, 1000, 0, 0, 0},
    {"mr-350p.log", 14, 0, 1000, 0, 0, 14},
    {"nmea-rtk.log", 122, 0, 100, 0, 0, 0},
    {"quectel-l76k-nmea.log", 151, 0, 200, 0, 0, 0},
    {"saab-r4.log", 12, 0, 1000, 0, 0, 0},
    {"st-teseo-liv4f.log", 12, 0, 1000, 0, 0, 0},
    {"telit-he910.log", 224, 37, 1000, 0, 0, 0},
    {"tn204.log", 8, 0, 1000, 0, 0, 0},
    {"ublox-neo-m9n-nmea.log", 61, 0, 1000, 0, 0, 0},
    {"ublox-zed-f9t-ubx_nmea_l5.log", 9, 0, 1000, 83, 0, 0},
    {"zodiac.log", 21, 21, 1000, 0, 63, 0},
};

TEST(CaptureCycles, EveryCaptureSplitsWithoutLosingAByte) {
  for (const CaptureCase& c : kCaptures) {
    SCOPED_TRACE(c.file);
    const std::string body = ReadCapture(c.file);
    ASSERT_FALSE(body.empty());
    const std::vector<CaptureRecord> records = sim::SplitCapture(body);
    EXPECT_EQ(Joined(records), body);
    size_t ubx = 0, jupiter = 0;
    for (const CaptureRecord& r : records) {
      ubx += r.kind == RecordKind::kUbx;
      jupiter += r.kind == RecordKind::kJupiter;
      if (r.kind == RecordKind::kUbx) {
        // Whole: sync, header and payload of the length it gives, checksum.
        ASSERT_GE(r.bytes.size(), 8u);
        EXPECT_EQ(r.bytes.size(), 8u + (static_cast<uint8_t>(r.bytes[4]) | static_cast<uint8_t>(r.bytes[5]) << 8));
      }
    }
    EXPECT_EQ(ubx, c.ubx);
    EXPECT_EQ(jupiter, c.jupiter);
    const std::vector<CaptureCycle> cycles = sim::GroupCycles(records);
    std::string again;
    size_t unlabelled = 0, ahead = 0;
    for (const CaptureCycle& cycle : cycles) {
      again += Joined(cycle.records);
      unlabelled += !cycle.label;
      for (const CaptureRecord& r : cycle.records) {
        if (r.kind != RecordKind::kSentence) continue;
        const std::optional<int64_t> label = sim::ReadSentence(r.bytes).label;
        if (label && *label != cycle.label) {
          ASSERT_TRUE(cycle.label) << r.bytes;
          EXPECT_EQ(sim::LabelDistance(*cycle.label, *label), sim::kNanosPerSecond) << r.bytes;
          ++ahead;
        }
      }
    }
    EXPECT_EQ(ahead, c.ahead);
    EXPECT_EQ(again, body);
    EXPECT_EQ(cycles.size(), c.cycles);
    EXPECT_EQ(unlabelled, c.unlabelled);
    EXPECT_EQ(sim::CyclePeriod(cycles), c.periodMs * int64_t{1000000});
  }
}

// A UBX packet with its checksum.
std::string Ubx(uint8_t cls, uint8_t id, const std::string& payload) {
  std::string p = {static_cast<char>(cls), static_cast<char>(id), static_cast<char>(payload.size() & 0xFF),
                   static_cast<char>(payload.size() >> 8)};
  p += payload;
  uint8_t a = 0, b = 0;
  for (char c : p) {
    a = static_cast<uint8_t>(a + static_cast<uint8_t>(c));
    b = static_cast<uint8_t>(b + a);
  }
  return "\xB5\x62" + p + static_cast<char>(a) + static_cast<char>(b);
}

TEST(CaptureRecords, BinaryPacketsPassWholeWhereverTheyStand) {
  // A Jupiter 1108 header alone (no data words), with its header checksum.
  const uint16_t words[4] = {0x81FF, 1108, 0, 0};
  const uint16_t sum = JupiterChecksum(words, 4);
  std::string jupiter = "\xFF\x81";
  for (uint16_t w : {uint16_t{1108}, uint16_t{0}, uint16_t{0}, sum}) {
    jupiter += static_cast<char>(w & 0xFF);
    jupiter += static_cast<char>(w >> 8);
  }
  const std::string ubx = Ubx(0x01, 0x07, std::string("\x24\x0A\x00\x24", 4));  // '$' and LF inside
  const std::string badUbx = "\xB5\x62\x01\x07\x01\x00\x55\x00\x00";     // checksum wrong
  // A '$' among binary bytes, a sentence cut short by a packet, a packet
  // whose checksum fails (plain bytes), and a sentence after all.
  const std::string body = "\x01$\x02" + jupiter + "$GPGGA,12" + ubx + badUbx + "$GPZDA,120000,01,01,2025,,*4F\r\n";
  const std::vector<CaptureRecord> records = sim::SplitCapture(body);
  EXPECT_EQ(Joined(records), body);
  std::vector<RecordKind> kinds;
  for (const CaptureRecord& r : records) kinds.push_back(r.kind);
  EXPECT_EQ(kinds, (std::vector<RecordKind>{RecordKind::kOther, RecordKind::kSentence, RecordKind::kOther,
                                            RecordKind::kJupiter, RecordKind::kSentence, RecordKind::kUbx,
                                            RecordKind::kOther, RecordKind::kSentence}));
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[3].bytes, jupiter);
  EXPECT_EQ(records[3].packetId, 1108u);
  EXPECT_EQ(records[5].bytes, ubx);
  EXPECT_EQ(records[5].packetId, 0x0107u);
  EXPECT_EQ(records[6].bytes, badUbx);
}

// The captures' labels, read as gpsd read them: every time of its TPV
// reports is a label we read, to the millisecond.
TEST(CaptureCycles, LabelsHoldEveryTimeGpsdRead) {
  const std::regex tpvTime(R"("class":"TPV"[^\n]*?"time":"\d{4}-\d\d-\d\dT(\d\d):(\d\d):(\d\d)\.(\d{3})Z")");
  int checked = 0;
  for (const CaptureCase& c : kCaptures) {
    const std::string chk = ReadFile(std::string(c.file) + ".chk");
    if (chk.empty()) continue;
    SCOPED_TRACE(c.file);
    std::set<int64_t> labelsMs;
    for (const CaptureRecord& r : sim::SplitCapture(ReadCapture(c.file))) {
      if (r.kind != RecordKind::kSentence) continue;
      if (const auto label = sim::ReadSentence(r.bytes).label) labelsMs.insert(*label / 1000000);
    }
    size_t times = 0;
    for (std::sregex_iterator m(chk.begin(), chk.end(), tpvTime), end; m != end; ++m, ++times) {
      const int64_t ms = ((std::stoll((*m)[1]) * 60 + std::stoll((*m)[2])) * 60 + std::stoll((*m)[3])) * 1000 +
                         std::stoll((*m)[4]);
      EXPECT_EQ(labelsMs.count(ms), 1u) << (*m)[0];
    }
    EXPECT_GT(times, 0u);
    ++checked;
  }
  EXPECT_EQ(checked, 13);
}

TEST(CaptureCycles, ZdaOfTheComingSecondEndsItsBurstOtherwiseALabelStartsACycle) {
  // mr-350p: GGA t, GSA, ZDA t+1, then the GGA of t+1: the GGA's label
  // starts the cycle and the ZDA is its last sentence.
  const std::vector<CaptureCycle> mr = sim::GroupCycles(sim::SplitCapture(ReadCapture("mr-350p.log")));
  for (const CaptureCycle& cycle : mr) {
    ASSERT_EQ(cycle.records.size(), 3u);
    const sim::SentenceFacts gga = sim::ReadSentence(cycle.records[0].bytes);
    const sim::SentenceFacts zda = sim::ReadSentence(cycle.records[2].bytes);
    EXPECT_EQ(gga.name, "GPGGA");
    EXPECT_EQ(zda.name, "GPZDA");
    EXPECT_EQ(*cycle.label, *gga.label);
    EXPECT_EQ(*zda.label, *gga.label + sim::kNanosPerSecond);
  }
  // humminbird sends one second's sentence after the other's: its GLL of
  // 19:41:02 between the RMCs of :01 and :03 is a cycle of its own.
  const std::vector<CaptureCycle> hb =
      sim::GroupCycles(sim::SplitCapture(ReadCapture("humminbird-M37.log")));
  ASSERT_GE(hb.size(), 3u);
  EXPECT_EQ(*hb[1].label, (19 * 3600 + 41 * 60 + 2) * sim::kNanosPerSecond);
  EXPECT_EQ(sim::ReadSentence(hb[1].records[0].bytes).name, "INGLL");
  // A receiver without time repeats its set each second: one GGA a cycle.
  for (const CaptureCycle& cycle : sim::GroupCycles(sim::SplitCapture(ReadCapture("telit-he910.log")))) {
    if (cycle.label) continue;
    int ggas = 0;
    for (const CaptureRecord& r : cycle.records) ggas += sim::ReadSentence(r.bytes).name == "GPGGA";
    EXPECT_EQ(ggas, 1);
  }
  // Binary frames alone: one group of 1108, 1000, 1002 a second.
  for (const CaptureCycle& cycle : sim::GroupCycles(sim::SplitCapture(ReadCapture("zodiac.log")))) {
    std::vector<uint32_t> ids;
    for (const CaptureRecord& r : cycle.records)
      if (r.kind == RecordKind::kJupiter) ids.push_back(r.packetId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1108, 1000, 1002}));
  }
}

TEST(SentenceRetiming, TimesDatesAndChecksums) {
  struct Case {
    const char* in;
    int64_t labelSecond;   // of the UTC day
    int64_t replaySecond;  // Unix
    const char* out;
  };
  constexpr int64_t kLabel051133 = 5 * 3600 + 11 * 60 + 33;
  constexpr int64_t kLabel235959 = 86399;
  const Case cases[] = {
      // The fraction stays as written; a good checksum is computed again.
      {"$GPGGA,051133.438,4744.6977,N,12206.7277,W,1,05,1.9,136.4,M,-17.1,M,18.8,0000*72\r\n",
       kLabel051133, k2026_12_13_094149,
       "$GPGGA,094149.438,4744.6977,N,12206.7277,W,1,05,1.9,136.4,M,-17.1,M,18.8,0000*76\r\n"},
      // A ZDA of the next second stays one second ahead, its date with it.
      {"$GPZDA,051134.000,04,07,2012,,*56\r\n", kLabel051133, k2026_12_13_094149,
       "$GPZDA,094150.000,13,12,2026,,*58\r\n"},
      // Over midnight at the year's end: time and date carry.
      {"$GPRMC,235959.50,A,3715.6616,N,12157.6709,W,0.0,0.0,080710,,*24\r\n", kLabel235959,
       k2024_12_31_235959 + 1,
       "$GPRMC,000000.50,A,3715.6616,N,12157.6709,W,0.0,0.0,010125,,*2C\r\n"},
      {"$GPZDA,000000.00,09,07,2010,+00,00*40\r\n", kLabel235959, k2024_12_31_235959,
       "$GPZDA,000000.00,01,01,2025,+00,00*48\r\n"},
      // No checksum stays without; a bad one stays bad by as much.
      {"$GPGGA,222449,3349.0337,S,01843.9282,E,1,07,02.31,000115.4,M,0033.3,M,,\r\n", 80689,
       k2026_12_13_094149, "$GPGGA,094149,3349.0337,S,01843.9282,E,1,07,02.31,000115.4,M,0033.3,M,,\r\n"},
      {"$GPGGA,005947.00,3715.6616,N,12157.6709,W,,11,0.8,86.0,M,-30.1,M,,*54\r\n", 3587,
       k2026_12_13_094149, "$GPGGA,094149.00,3715.6616,N,12157.6709,W,,11,0.8,86.0,M,-30.1,M,,*5A\r\n"},
      // "$$", GLL's time in field 5, a line end of LF alone.
      {"$$GNRMC,135806.000,A,4723.00484,N,00045.88150,E,0.5,120.9,210325,,,A,C*11\n", 50286,
       k2026_12_13_094149, "$$GNRMC,094149.000,A,4723.00484,N,00045.88150,E,0.5,120.9,131226,,,A,C*1B\n"},
      {"$INGLL,4426.1130,N,07140.5579,W,194102,A*2C\n", 70862, k2026_12_13_094149,
       "$INGLL,4426.1130,N,07140.5579,W,094149,A*22\n"},
      // Date and time in one field.
      {"$PFEC,GPtps,101025222449,3,1,1,090101000000,00,15,101025162124,1607,167104\r\n", 80689,
       k2026_12_13_094149,
       "$PFEC,GPtps,261213094149,3,1,1,090101000000,00,15,101025162124,1607,167104\r\n"},
      // Without a time there is nothing to move.
      {"$GPRMC,,V,,,,,,,,,,N*53\r\n", 0, k2026_12_13_094149, "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
      {"$GPGSA,A,3,12,25,21,29,30,,,,,,,,2.6,1.9,1.8*38\r\n", 0, k2026_12_13_094149,
       "$GPGSA,A,3,12,25,21,29,30,,,,,,,,2.6,1.9,1.8*38\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::RetimeSentence(c.in, {c.labelSecond, c.replaySecond}), c.out) << c.in;
  }
}

ReplayOptions Options(int baud = 4800) {
  ReplayOptions o;
  o.baud = baud;
  return o;
}

std::vector<ReplayBurst> Bursts(const std::string& capture, const ReplayOptions& options,
                                double start, size_t limit = 1000) {
  CaptureReplay replay(ReadCapture(capture), options, start);
  std::vector<ReplayBurst> bursts;
  while (bursts.size() < limit) {
    std::optional<ReplayBurst> b = replay.Next();
    if (!b) break;
    bursts.push_back(std::move(*b));
  }
  return bursts;
}

// The first label of a burst, in milliseconds of the day.
std::optional<int64_t> FirstLabelMs(const ReplayBurst& burst) {
  for (const std::string& s : Sentences(burst.bytes))
    if (const auto label = sim::ReadSentence(s).label) return *label / 1000000;
  return std::nullopt;
}

// Every burst with a label goes out `delay` after the instant its first label
// names (shifted by the label offset and the receiver's offset), the bursts
// in order; every RMC's and ZDA's date is that of its own time.
void ExpectBurstsNameTheirInstants(const std::vector<ReplayBurst>& bursts, const ReplayOptions& o) {
  for (size_t i = 0; i < bursts.size(); ++i) {
    const ReplayBurst& b = bursts[i];
    if (i > 0) {
      ASSERT_GT(b.due, bursts[i - 1].due) << i;
    }
    if (i + 1 < bursts.size()) {
      ASSERT_DOUBLE_EQ(b.nextDue, bursts[i + 1].due);
    }
    const std::optional<int64_t> label = FirstLabelMs(b);
    if (!label) continue;
    const double instant = b.due - o.delay + o.labelOffset + o.offset;
    const int64_t instantMs = std::llround(instant * 1000);
    ASSERT_EQ(instantMs % 86400000, *label) << i << ": " << b.bytes.substr(0, 90);
    for (const std::string& s : Sentences(b.bytes)) {
      const sim::SentenceFacts f = sim::ReadSentence(s);
      const std::string_view type = sim::SentenceType(f.name);
      if (!f.label || (type != "RMC" && type != "ZDA")) continue;
      int64_t distance = (*f.label / 1000000 - *label) % 86400000;
      if (distance > 43200000) distance -= 86400000;
      if (distance < -43200000) distance += 86400000;
      const int64_t second = (instantMs + distance) / 1000;
      const std::string date = type == "RMC" ? Field(s, 9)
                                             : Field(s, 2) + Field(s, 3) + Field(s, 4).substr(2);
      if (!date.empty()) {
        EXPECT_EQ(date, Ddmmyy(second)) << s;
      }
    }
  }
}

TEST(CaptureReplay, EveryCaptureTwiceRoundNamesTheInstantsItIsSentAt) {
  ReplayOptions o = Options(115200);
  o.loop = true;
  for (const CaptureCase& c : kCaptures) {
    SCOPED_TRACE(c.file);
    const std::vector<ReplayBurst> bursts = Bursts(c.file, o, k2026_12_13_094149 + 0.3, 2 * c.cycles + 1);
    ASSERT_EQ(bursts.size(), 2 * c.cycles + 1);
    ExpectBurstsNameTheirInstants(bursts, o);
  }
}

TEST(CaptureReplay, FirstLabelFallsOnTheCurrentSecondWithItsFraction) {
  const ReplayOptions o = Options();
  // beidou-bd labels its fixes at .799.
  std::vector<ReplayBurst> b = Bursts("beidou-bd.log", o, k2026_12_13_094149 + 0.2, 2);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0].due, k2026_12_13_094149 + 0.899, 1e-6);
  EXPECT_NE(b[0].bytes.find("$GNGGA,094149.799,"), std::string::npos);
  EXPECT_NEAR(b[1].due - b[0].due, 1.0, 1e-6);
  // Past that instant: the next second.
  b = Bursts("beidou-bd.log", o, k2026_12_13_094149 + 0.95, 1);
  EXPECT_NEAR(b[0].due, k2026_12_13_094149 + 1.899, 1e-6);
  EXPECT_NE(b[0].bytes.find("$GNGGA,094150.799,"), std::string::npos);
}

TEST(CaptureReplay, SpacingKeptJumpsStartAnew) {
  struct Case {
    const char* file;
    const char* label;  // of the capture's cycle after the jump
    double spacing;     // seconds from the burst before
  };
  const Case cases[] = {
      {"garmin38.log", "142218", 2.0},             // a fix every two seconds
      {"garmin48.log", "225333", 15.0},            // 15 s without a sentence, kept
      {"humminbird-M37.log", "194111", 1.0},       // time goes back 13 s: a second on
      {"nmea-rtk.log", "133859.80", 0.9},          // ten minutes cut out: .90, then .80
      {"telit-he910.log", "105153.408", 0.698},    // .71, then .408 in the same second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<CaptureCycle> cycles = sim::GroupCycles(sim::SplitCapture(ReadCapture(c.file)));
    const int64_t label = *sim::ParseTimeOfDay(c.label);
    size_t index = 0;
    while (index < cycles.size() && cycles[index].label != label) ++index;
    ASSERT_TRUE(index > 0 && index < cycles.size());
    const std::vector<ReplayBurst> b = Bursts(c.file, Options(115200), k2026_12_13_094149, index + 1);
    ASSERT_EQ(b.size(), index + 1);
    EXPECT_NEAR(b[index].due - b[index - 1].due, c.spacing, 1e-6);
  }
}

TEST(CaptureReplay, DelayLabelOffsetAndReceiverOffsetMoveTheBursts) {
  ReplayOptions o = Options();
  o.delay = 0.25;
  o.labelOffset = -2;  // labels two seconds behind the second they describe
  o.offset = 0.5;      // the receiver half a second ahead of the PC clock
  const std::vector<ReplayBurst> b = Bursts("mr-350p.log", o, k2026_12_13_094149 + 0.6, 3);
  ASSERT_EQ(b.size(), 3u);
  ExpectBurstsNameTheirInstants(b, o);
  // The first label on the current second: sent 2 s later, 0.25 s after,
  // half a second early on the PC clock.
  EXPECT_NE(b[0].bytes.find("$GPGGA,094149.000,"), std::string::npos);
  EXPECT_NEAR(b[0].due, k2026_12_13_094149 + 2 + 0.25 - 0.5, 1e-6);
  // A receiver a day ahead: its labels name tomorrow, sent now.
  o = Options();
  o.offset = 86400;
  const std::vector<ReplayBurst> ahead = Bursts("mr-350p.log", o, k2026_12_13_094149 + 0.05, 1);
  ASSERT_EQ(ahead.size(), 1u);
  ExpectBurstsNameTheirInstants(ahead, o);
  EXPECT_NEAR(ahead[0].due, k2026_12_13_094149 + 0.1, 1e-6);
  EXPECT_NE(ahead[0].bytes.find("$GPZDA,094150.000,14,12,2026,"), std::string::npos);
}

TEST(CaptureReplay, LoopGoesOnOverMidnightAndTheYearsEnd) {
  ReplayOptions o = Options();
  o.loop = true;
  // 25 seconds of capture, 60 bursts from 23:59:30 on New Year's Eve.
  const std::vector<ReplayBurst> b = Bursts("bu353s4.log", o, k2024_12_31_235959 - 29 + 0.05, 60);
  ASSERT_EQ(b.size(), 60u);
  ExpectBurstsNameTheirInstants(b, o);
  for (size_t i = 1; i < b.size(); ++i) EXPECT_NEAR(b[i].due - b[i - 1].due, 1.0, 1e-6) << i;
  EXPECT_NE(b[29].bytes.find("$GPRMC,235959.000,"), std::string::npos);
  EXPECT_NE(b[30].bytes.find("$GPRMC,000000.000,"), std::string::npos);
  EXPECT_NE(b[30].bytes.find(",010125,"), std::string::npos);
  // Without --loop it ends with the capture.
  EXPECT_EQ(Bursts("bu353s4.log", Options(), k2024_12_31_235959).size(), 25u);
}

TEST(CaptureReplay, BusyLineIdlesOnlyAFewMilliseconds) {
  ReplayOptions o = Options();
  o.busyLine = true;
  const std::vector<ReplayBurst> b = Bursts("bu353s4.log", o, k2026_12_13_094149, 25);
  const CaptureReplay replay(ReadCapture("bu353s4.log"), o, 0);
  const double byte = replay.LineSeconds(1);
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    const double idle = b[i].nextDue - (b[i].due + replay.LineSeconds(b[i].bytes.size()));
    EXPECT_GE(idle, 0.0) << i;
    EXPECT_LT(idle, 0.003 + byte) << i;
  }
  // The padding: $GPTXT sentences of at most 82 characters, good checksums.
  for (size_t size : {21u, 82u, 83u, 164u, 165u, 400u}) {
    const std::string padding = CaptureReplay::Padding(size);
    EXPECT_EQ(padding.size(), size);
    EXPECT_EQ(Joined(sim::SplitCapture(padding)), padding);
    for (const std::string& s : Sentences(padding)) {
      EXPECT_LE(s.size(), 82u);
      EXPECT_EQ(s.rfind("$GPTXT,", 0), 0u);
      EXPECT_EQ(sim::ReadSentence(s).checksum, sim::ChecksumKind::kGood) << s;
    }
  }
}

TEST(CaptureReplay, ACycleThatDoesNotFitTheLineIsMarked) {
  const auto allFit = [](const std::vector<ReplayBurst>& bursts) {
    for (const ReplayBurst& b : bursts)
      if (!b.fits) return false;
    return true;
  };
  // More than 9600 Bd carry each second.
  EXPECT_FALSE(allFit(Bursts("ublox-neo-m9n-nmea.log", Options(9600), k2026_12_13_094149)));
  EXPECT_TRUE(allFit(Bursts("ublox-neo-m9n-nmea.log", Options(19200), k2026_12_13_094149)));
}

TEST(CaptureReplay, NothingToReplay) {
  EXPECT_TRUE(CaptureReplay("", Options(), k2026_12_13_094149).Empty());
  EXPECT_EQ(sim::CaptureBody("# only a comment\n#\n"), "");
}

TEST(CaptureReplayArgs, CommandLine) {
  std::string error;
  const auto args = ParseGpssimArgs({"--replay", "a.log", "--delay", "250", "--label-offset", "-2",
                                     "--busy-line", "--loop", "--baud", "115200"},
                                    error);
  ASSERT_TRUE(args) << error;
  EXPECT_EQ(args->replay, "a.log");
  EXPECT_DOUBLE_EQ(args->delayMs, 250);
  EXPECT_EQ(args->labelOffset, -2);
  EXPECT_TRUE(args->busyLine);
  EXPECT_TRUE(args->loop);
  EXPECT_EQ(args->baud, 115200);
  const auto plain = ParseGpssimArgs({"--replay", "a.log"}, error);
  ASSERT_TRUE(plain);
  EXPECT_DOUBLE_EQ(plain->delayMs, 100);
  EXPECT_FALSE(plain->loop);
  struct Bad {
    std::vector<std::string_view> args;
    const char* message;
  };
  const Bad bad[] = {
      {{"--replay", "a.log", "--receiver", "gnss"}, "--receiver is not for --replay"},
      {{"--replay", "a.log", "--no-fix"}, "--no-fix is not for --replay"},
      {{"--receiver", "gnss", "--loop"}, "--loop needs --replay"},
      {{"--replay", "a.log", "--delay", "-1"}, "bad value for --delay: -1"},
      {{"--replay", "a.log", "--label-offset", "0.5"}, "bad value for --label-offset: 0.5"},
      {{"--replay", ""}, "bad value for --replay: "},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(ParseGpssimArgs(b.args, error));
    EXPECT_EQ(error, b.message);
  }
}

}  // namespace
