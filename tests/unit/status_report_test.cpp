/*
 * Tests turning clock and server facts into a status report, both as aligned "Label : value" text
 * lines and as JSON, and gathering those facts from a running program. Facts are either built by
 * hand, or gathered with GatherStatus from an App on a fake platform or a simulated receiver
 * world. Per-source statistics are also checked: a line is fitted through clock measurement
 * points, then printed as a table and as JSON. The Lines and Has helpers split the report text and
 * look for whole lines in it.
 */
#include "app/status_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "app/status_facts.h"
#include "common/time_arithmetic.h"
#include "app/connection.h"
#include "fakes/fake_platform.h"
#include "sim/sim_world.h"
#include "support/sntp_server_world.h"

namespace {

// Splits at each '\n' and keeps a last piece that has no newline, but makes no empty line after a
// trailing newline; for example "a\nb\n" gives "a" and "b". When find returns npos, substr(pos,
// npos - pos) takes the rest of the text and pos jumps to the end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Only whole lines match, so each expected line must include the label's full padding, not just a
// prefix of it.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// Each kind of state gives its lines, one fact a line; counters that do not
// exist are left out of the text and null in the JSON.
TEST(StatusReport, FactsBecomeLines) {
  // A program with nothing connected; its optional counters (refused, rate limited, last offset)
  // stay unset, so they must be missing from the text and null in the JSON.
  StatusFacts never;
  never.version = "3.54";
  never.notSynchronisedCode = "offline";
  never.notSynchronisedReason = "not connected to a receiver or a time server";
  never.clockSetting = false;
  never.clockSettingWhyNot = "no right to set the clock: CAP_SYS_TIME";
  never.frequencyCorrection = false;
  never.frequencyCorrectionWhyNot = "switched off: FreqAdjust=0";
  never.portWhyNot = "no right to bind it (CAP_NET_BIND_SERVICE)";
  never.mode = "offline";
  never.source = "PC clock";
  never.stratum = 0;
  never.referenceId = "LOCL";

  // A synchronised receiver with every count and measurement filled in, so that each formatting
  // rule shows up in the expected lines below.
  StatusFacts receiver;
  receiver.mode = "receiver";
  receiver.source = "GPS receiver with 1PPS";
  receiver.device = "/dev/ttyUSB0";
  receiver.lineSpeed = 9600;
  receiver.fix = "time fix";
  receiver.satellites = 9;
  receiver.referenceTime = ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 4, 6);
  // Printed with nine decimals as "0.000003100 seconds". The skew of 0.0125 is rounded to three
  // decimals in the text ("0.013 ppm") but keeps six in the JSON ("0.012500").
  receiver.rmsOffset = 0.0000031;
  receiver.skewPpm = 0.0125;
  receiver.portServed = true;
  receiver.stratum = 1;
  receiver.referenceId = "GPS";
  // A leap value of 1 reads "Insert second" in the text and stays the number 1 in the JSON.
  receiver.leap = 1;
  receiver.synchronised = true;
  receiver.rootDispersion = 0.000125;
  receiver.lastCheck = ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 4, 5);
  receiver.lastOffset = -0.000012345;
  receiver.uncertainty = 0.000002;
  receiver.frequencyPpm = -12.5;
  receiver.lastStep = ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 0, 0);
  // A step size gets an explicit sign and six decimals in the text ("+0.250000"), but nine
  // decimals and no sign in the JSON.
  receiver.lastStepSize = 0.25;
  receiver.keys = 3;
  receiver.served = 1234;
  receiver.servedWithKey = 12;
  receiver.cryptoNaks = 2;
  receiver.refused = 7;
  receiver.rateLimited = 8;
  // When clientsAtLeast is set, the count reads "at least 4096" instead of a plain number.
  receiver.clientsLastHour = 4096;
  receiver.clientsAtLeast = true;

  // Each want entry must be a whole line of the text. Each absent entry must not appear anywhere:
  // for "never", the unset refusal counters; for the receiver, the not-synchronised line, since it
  // is synchronised. Root delay is never set here and still prints as zero.
  const struct {
    const char* name;
    StatusFacts facts;
    std::vector<std::string> want;
    std::vector<std::string> absent;
  } cases[] = {
      {"nothing known yet", never,
       {"Version           : 3.54", "Device            : -", "Fix               : -", "Satellites        : -",
        "Not synchronised  : not connected to a receiver or a time server", "Reference time    : never",
        "RMS offset        : -", "Skew              : -",
        "Clock setting     : no (no right to set the clock: CAP_SYS_TIME)",
        "Freq. correction  : no (switched off: FreqAdjust=0)",
        "Port 123          : not served (no right to bind it (CAP_NET_BIND_SERVICE))",
        "Mode              : offline", "Source            : PC clock", "Stratum           : 0",
        "Reference ID      : LOCL", "Leap status       : Not synchronised", "Synchronised      : No",
        "Last check        : never", "Last offset       : -", "Uncertainty       : -",
        "Last step         : never", "Last step size    : -", "Requests served   : 0",
        "Clients last hour : 0"},
       {"Requests refused", "Rate limited"}},
      {"a checked receiver", receiver,
       {"Device            : /dev/ttyUSB0, 9600 bps", "Fix               : time fix",
        "Satellites        : 9", "Reference time    : 2026-01-16 03:04:06 UTC",
        "Root delay        : 0.000000 seconds", "RMS offset        : 0.000003100 seconds",
        "Skew              : 0.013 ppm", "Clock setting     : yes", "Freq. correction  : yes",
        "Port 123          : served", "Mode              : receiver", "Source            : GPS receiver with 1PPS",
        "Stratum           : 1", "Reference ID      : GPS", "Leap status       : Insert second",
        "Synchronised      : Yes", "Root dispersion   : 0.000125 seconds",
        "Last check        : 2026-01-16 03:04:05 UTC", "Last offset       : -0.000012345 seconds",
        "Uncertainty       : 0.000002000 seconds", "Frequency         : -12.500 ppm",
        "Last step         : 2026-01-16 03:00:00 UTC", "Last step size    : +0.250000 seconds",
        "Keys              : 3", "Requests served   : 1234", "Served with key   : 12",
        "Crypto-NAKs       : 2", "Requests refused  : 7", "Rate limited      : 8",
        "Clients last hour : at least 4096"},
       {"Not synchronised"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = StatusReportText(c.facts);
    const std::vector<std::string> lines = Lines(text);
    // On failure the whole report is printed, so the line that fell short of the expected one can
    // be seen.
    for (const auto& w : c.want) EXPECT_TRUE(Has(lines, w)) << w << "\n" << text;
    for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
  }
  // An unset optional number is written as a JSON null, never as zero or an empty string.
  EXPECT_NE(StatusReportJson(never).find("\"last_offset\":null"), std::string::npos);
  EXPECT_NE(StatusReportJson(never).find("\"requests_refused\":null"), std::string::npos);
  for (const char* part : {"\"not_synchronised_code\":\"offline\"", "\"port_123_served\":false",
                           "\"clock_setting\":false", "\"device\":null", "\"skew_ppm\":null",
                           "\"version\":\"3.54\""}) {
    EXPECT_NE(StatusReportJson(never).find(part), std::string::npos) << part;
  }
  // The same facts are formatted differently in JSON: frequency has six decimals (-12.500000),
  // step size nine (0.250000000), and a null stands wherever the text says "-".
  const std::string json = StatusReportJson(receiver);
  for (const char* part : {"\"mode\":\"receiver\"", "\"stratum\":1", "\"leap\":1", "\"last_offset\":-0.000012345",
                           "\"frequency_ppm\":-12.500000", "\"last_step_size\":0.250000000",
                           "\"requests_served\":1234", "\"requests_refused\":7", "\"clients_at_least\":true",
                           "\"not_synchronised_code\":null", "\"not_synchronised_reason\":null",
                           "\"device\":\"/dev/ttyUSB0\"", "\"line_speed\":9600", "\"satellites\":9",
                           "\"port_123_served\":true", "\"port_123_why_not\":null", "\"skew_ppm\":0.012500",
                           "\"reference_time\":\"2026-01-16 03:04:06 UTC\""}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

// Text from outside (a server name) cannot break the JSON.
TEST(StatusReport, JsonEscapesText) {
  StatusFacts f;
  f.source = "PC clock set from a\"b\\c\n";
  EXPECT_NE(StatusReportJson(f).find("\"source\":\"PC clock set from a\\\"b\\\\c\\u000a\""), std::string::npos);
}

// The program's facts: offline with nothing checked, then the requests it
// served and the distinct clients that sent them.
TEST(StatusReport, GatheredFromTheProgram) {
  // A fixed start time makes the gathered times repeatable.
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 57, 10)};
  App app{fake.platform};
  PrepareToRun(app);
  FormShow(app);
  StatusFacts f = GatherStatus(app);
  EXPECT_EQ(f.mode, "offline");
  EXPECT_EQ(f.source, "PC clock");
  EXPECT_FALSE(f.lastCheck);
  EXPECT_FALSE(f.lastStep);
  const auto request = SntpServerWorld::Request();
  fake.udp.Deliver(request, "10.0.0.7", 40000);
  fake.udp.Deliver(request, "10.0.0.8", 40000);
  fake.udp.Deliver(request, "10.0.0.7", 40001);
  f = GatherStatus(app);
  EXPECT_EQ(f.served, 3u);
  EXPECT_EQ(f.clientsLastHour, 2u);
  // 3 is the NTP leap indicator for an unsynchronised clock, matching the offline mode.
  EXPECT_EQ(f.leap, 3);
}

// Port 123 not bound: the report says so and why, and so does the service
// manager's status line, while the rest goes on.
TEST(StatusReport, AnUnservedPortIsTold) {
  FakePlatform fake{ReceiverTimeToNtpSeconds(2025, 12, 29, 3, 57, 10)};
  // Set before the App is made and started, so the port bind done during start-up fails and the
  // program runs on without port 123.
  fake.udp.bindResult = UdpEndpoint::BindResult::kNoRight;
  App app{fake.platform};
  PrepareToRun(app);
  FormShow(app);
  const StatusFacts f = GatherStatus(app);
  EXPECT_FALSE(f.portServed);
  EXPECT_EQ(f.portWhyNot, "no right to bind it (CAP_NET_BIND_SERVICE)");
  EXPECT_EQ(f.notSynchronisedCode, "offline");
  // The service line puts the not-synchronised reason first, then the port note, joined by "; ".
  EXPECT_EQ(ServiceStatusLine(f),
            "Not synchronised: not connected to a receiver or a time server; port 123 not served "
            "(no right to bind it (CAP_NET_BIND_SERVICE))");
}

// What keeps the clock off its source, from what the time keeping knows,
// for receivers in trouble and a clock that cannot be set; a receiver in
// order is synchronised with its device, fix and measurements told.
TEST(StatusReport, WhyTheClockIsNotSynchronised) {
  // receiver and dSec of -1 keep the simulated model's own kind; otherwise the case sets the kind
  // and second correction the user would choose. A null code means the case must end up
  // synchronised.
  const struct {
    const char* what;
    ReceiverModel model;
    bool pps, fix, systemSynchronised, refuse;
    double pcOffset;
    int receiver, dSec;  // -1: the model's own
    bool dSecChosen;
    const char* code;     // nullptr: synchronised
    const char* reason;   // a part of the words
  } cases[] = {
      {"in order", ReceiverModel::JupiterNmea, true, true, false, false, 0, -1, -1, false, nullptr, nullptr},
      {"no fix", ReceiverModel::JupiterNmea, true, false, false, false, 0, -1, -1, false, "no_fix", "no fix"},
      {"a wrong second correction of the user's", ReceiverModel::MultiGnss, false, true, true, false, 0, 4, 2,
       true, "second_correction", "wrong second correction (+1 fits the clock)"},
      {"not the kind set", ReceiverModel::MultiGnss, false, true, false, false, 0, 0, 2, false, "wrong_kind",
       "not of the kind set"},
      {"no right to set the clock", ReceiverModel::JupiterNmea, true, true, false, true, 0.5, -1, -1, false,
       "no_right", "CAP_SYS_TIME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimOptions o;
    o.model = c.model;
    o.pps = c.pps;
    o.fix = c.fix;
    o.pcOffset = c.pcOffset;
    SimWorld w(o);
    if (c.systemSynchronised) w.fake.clock.systemSynchronised = 0.01;
    w.fake.clock.refuse = c.refuse;
    // Refusing also takes away the right to set the clock, so clockSetting is expected to be the
    // opposite of refuse.
    if (c.refuse) w.fake.clock.settingRight = false;
    w.Connect();
    // The kind and second correction are read when connecting, so a disconnect and reconnect are
    // needed for the new settings to take effect.
    if (c.receiver >= 0) {
      w.app.settings.Receiver = c.receiver;
      w.app.settings.dSec = c.dSec;
      w.app.settings.dSecChosen = c.dSecChosen;
      Disconnect(w.app);  // again, with these settings
      Connect(w.app);
    }
    // 60 simulated seconds give the receiver time to reach a fix and the time keeping time to
    // reach its verdict.
    w.RunFor(60);
    const StatusFacts f = GatherStatus(w.app);
    EXPECT_EQ(f.device, "/dev/ttyS0");
    EXPECT_EQ(f.lineSpeed, 4800u);
    EXPECT_TRUE(f.portServed);
    EXPECT_EQ(f.clockSetting, !c.refuse);
    if (c.code == nullptr) {
      EXPECT_TRUE(f.synchronised);
      EXPECT_EQ(f.notSynchronisedCode, "");
      EXPECT_EQ(f.fix, "time fix");
      EXPECT_TRUE(f.satellites.has_value());
      ASSERT_FALSE(f.sources.empty());
      EXPECT_EQ(f.sources.front().source, ClockSource::kPps);
      ASSERT_TRUE(f.referenceTime && f.rmsOffset && f.skewPpm);
      // The last reference time must lie within 2 s of the simulated now, so it tracks live data
      // and is not a stale or start-up value.
      EXPECT_NEAR(*f.referenceTime, w.Now(), 2.0);
      EXPECT_LT(*f.rmsOffset, 0.001);
      EXPECT_EQ(ServiceStatusLine(f, false), "Synchronised to GPS receiver with 1PPS, stratum 1");
      continue;
    }
    EXPECT_FALSE(f.synchronised);
    EXPECT_EQ(f.notSynchronisedCode, c.code) << f.notSynchronisedReason;
    EXPECT_NE(f.notSynchronisedReason.find(c.reason), std::string::npos) << f.notSynchronisedReason;
    // The reason also has to appear in the text report, right after the padded label.
    EXPECT_NE(StatusReportText(f).find("Not synchronised  : " + f.notSynchronisedReason), std::string::npos);
  }
}

// A straight line through the errors since the last step: its slope is the
// frequency the clock still gains, the scatter about it the deviation; the
// points before a step and those of another source are not in it.
TEST(StatusReport, SourceStatisticsFitTheMeasurementsSinceTheStep) {
  // One sentences point before t0 that was stepped on, 100 PPS points with error 20 us + 2 us/s ±
  // 1 us, and a 4 ms sentences point at i = 0, 10, …, 90 (10 points). The ±1 us noise (i even +,
  // odd −) tilts the fit by -50e-6 / 83325 ≈ -0.0006 ppm, so frequency is 1.9994 ppm.
  std::deque<ClockMeasurementPoint> points;
  const double t0 = ReceiverTimeToNtpSeconds(2026, 1, 16, 3, 0, 0);
  points.push_back({t0 - 10, 0.5, 0.001, ClockSource::kSentences, 0, true});  // stepped on
  for (int i = 0; i < 100; ++i) {
    const double noise = (i % 2 == 0 ? 1 : -1) * 1e-6;
    points.push_back({t0 + i, 20e-6 + 2e-6 * i + noise, 1e-6, ClockSource::kPps, 0, false});
    if (i % 10 == 0) points.push_back({t0 + i + 0.5, 0.004, 0.01, ClockSource::kSentences, 0, false});
  }
  const std::vector<MeasurementStats> stats = SourceStatistics(points);
  ASSERT_EQ(stats.size(), 2u);
  const MeasurementStats& pps = stats[0];  // measured last
  EXPECT_EQ(pps.source, ClockSource::kPps);
  EXPECT_EQ(pps.points, 100u);
  EXPECT_EQ(pps.runs, 100u);  // alternating noise: every residual changes sign
  EXPECT_DOUBLE_EQ(pps.span, 99);
  ASSERT_TRUE(pps.frequencyPpm && pps.skewPpm);
  EXPECT_NEAR(*pps.frequencyPpm, 2.0, 0.01);
  EXPECT_LT(*pps.skewPpm, 0.01);
  // The offset is taken on the fitted line at the last point: 20 us + 198 us = 218 us, matching
  // the "+218.0us" in the table below.
  EXPECT_NEAR(pps.offset, 20e-6 + 2e-6 * 99, 0.5e-6);
  EXPECT_NEAR(pps.stdDev, 1e-6, 0.1e-6);
  EXPECT_EQ(stats[1].source, ClockSource::kSentences);
  EXPECT_EQ(stats[1].points, 10u);  // not the stepped one
  // Every sentences point is 0.004, so their RMS offset is exactly 0.004.
  EXPECT_NEAR(stats[1].rmsOffset, 0.004, 1e-12);

  StatusFacts f;
  f.sources = stats;
  const std::vector<std::string> lines = Lines(SourcesReportText(f));
  // The first source row is the third line; the other lines are the table's top lines and the
  // sentences row.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].substr(0, 5), "1PPS ");
  // Columns: points, runs, span, frequency (ppm), skew (ppm), offset and deviation; the frequency
  // 1.9994 shows as "+1.999".
  EXPECT_NE(lines[2].find("   100  100    99s     +1.999     0.003  +218.0us     1.0us"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("+218.0us"), std::string::npos) << lines[2];
  const std::string json = SourcesReportJson(f);
  for (const char* part : {"\"name\":\"1PPS\"", "\"kind\":\"pps\"", "\"points\":100", "\"kind\":\"sentences\"",
                           "\"frequency_ppm\":1.999400"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  EXPECT_NE(SourcesReportText(StatusFacts{}).find("No measurements since the clock was last set."),
            std::string::npos);
  // With no measurements, the JSON is still an object holding an empty sources array, not null.
  EXPECT_EQ(SourcesReportJson(StatusFacts{}), "{\"sources\":[]}\n");
  // One or two points: no line to fit.
  const std::deque<ClockMeasurementPoint> two = {{t0, 0.001, 0, ClockSource::kPps, 0, false},
                                                 {t0 + 1, 0.002, 0, ClockSource::kPps, 0, false}};
  EXPECT_FALSE(SourceStatistics(two).front().frequencyPpm);
}

}  // namespace
