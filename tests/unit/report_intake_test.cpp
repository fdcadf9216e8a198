/*
 * Tests how receiver reports become time state. Each TakeSentence call hands one sentence kind and
 * its body to the parser. The parser fills the display texts in st().rx, the held second and date
 * in st().pps, and the second's bookkeeping in st().timing. ReceiverTimeWorld provides the
 * settings, cfg, view, log and links that every call shares, so a value left by one sentence is
 * still there for the next. ApplySecondCorrection and ReceiverSecondNtp are also called directly,
 * to check how a label carries across minutes, days, months and leap seconds.
 */
#include "timekeeping/report_intake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/receiver_time_world.h"
#include "timekeeping/sentence_time.h"
#include "timekeeping/sentence_fields.h"
#include "link/receiver_second.h"
#include "common/time_arithmetic.h"

namespace {

// The fixture is the world itself, so st(), links(), settings, cfg, view and log are used
// unqualified; dSec 0 lets a test read the receiver's label unshifted unless it sets a correction.
struct Parsers : ::testing::Test, ReceiverTimeWorld {
  void SetUp() override { settings.dSec = 0; }
  // Seeds the held UTC second directly, so a test can tell whether a later sentence replaced it or
  // the correction moved it.
  void SetTime(int h, int m, int s) {
    st().pps.UtcHour = h;
    st().pps.Minute = m;
    st().pps.Second = s;
  }
  void ExpectTime(int h, int m, int s) {
    EXPECT_EQ(st().pps.UtcHour, h);
    EXPECT_EQ(st().pps.Minute, m);
    EXPECT_EQ(st().pps.Second, s);
  }
};

// GGA fields in order: time, latitude and hemisphere, longitude and hemisphere, quality,
// satellites, HDOP, antenna height and unit, geoid height and unit; each number is joined with the
// letter after it.
TEST_F(Parsers, GgaFillsTheTexts) {
  TakeSentence(st(), links(), "$GPGGA", "092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n");
  ExpectTime(9, 27, 50);
  EXPECT_EQ(st().rx.LatitudeText, "5321.6802N");
  EXPECT_EQ(st().rx.LongitudeText, "00630.3372W");
  EXPECT_EQ(st().rx.StatusText, "1");
  EXPECT_EQ(st().rx.SatelliteText, "8");
  EXPECT_EQ(st().rx.AntennaText, "61.7M");
  EXPECT_EQ(st().rx.GeoidText, "55.2M");
  EXPECT_TRUE(st().rx.FixSentenceSeen);
  // No fix: the empty fields leave empty texts.
  TakeSentence(st(), links(), "$GPGGA", "092751.000,,,,,0,0,,,M,,M,,*76\r\n");
  // Both latitude fields are empty, so the text is empty; the antenna text is still the unit "M",
  // because the unit field is joined even without a number.
  EXPECT_EQ(st().rx.LatitudeText, "");
  EXPECT_EQ(st().rx.StatusText, "0");
  EXPECT_EQ(st().rx.AntennaText, "M");
}

// Each case checks the first fix sentence of a second. That sentence always starts the second, but
// only some receiver kinds are armed for the 1PPS by it (kGt77 never is).
TEST_F(Parsers, TimeSentenceStartsTheSecondAndArms) {
  // Whichever fix sentence comes first starts the second, whatever
  // `BaseMesg` says; the kind decides whether it arms the 1PPS.
  const struct { int baseMesg, receiver; bool gga; bool startsSecond, armed; } cases[] = {
      {0, kJupiter, true, true, true},   {0, kGt77, true, true, false},
      {1, kJupiter, true, true, true},   {1, kCca370h, false, true, true},
      {1, kGt77, false, true, false},    {0, kJupiter, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.baseMesg << " " << c.receiver << " " << c.gga);
    // A fresh world for each case, so a second started or a pulse armed by the previous case
    // cannot make this one pass.
    ReceiverTimeWorld w;
    w.settings.BaseMesg = c.baseMesg;
    w.settings.Receiver = c.receiver;
    ReceiverTimeState& a = w.st();
    // Starting a second resets the pending tick count, so a leftover 2 shows that no second was
    // started.
    a.timing.PendingSecondTicks = 2;
    if (c.gga) {
      TakeSentence(a, w.links(), "$GPGGA", "120000,3540.5,N,13945.25,E,1,08,1.0,40.0,M,39.0,M,,*5C\r\n");
      EXPECT_TRUE(a.rx.FixSentenceSeen);
      EXPECT_EQ(a.rx.LatitudeText, "3540.5N");
    } else {
      TakeSentence(a, w.links(), "$GPRMC", "120000,A,3540.5,N,13945.25,E,0.0,0.0,011225,,,A*6A\r\n");
      EXPECT_TRUE(a.rx.FixSentenceSeen);
      EXPECT_TRUE(a.pps.ReceiverDateKnown);
    }
    EXPECT_EQ(a.timing.SecondPending, c.startsSecond);
    EXPECT_EQ(a.timing.SecondStarts, c.startsSecond ? 1u : 0u);
    EXPECT_EQ(a.timing.PendingSecondTicks, c.startsSecond ? 0 : 2);
    EXPECT_EQ(a.pps.PpsArmed(), c.armed);
  }
}

// The GGA quality digit decides validity: 1 and 2 count, while 0, 6 and an empty field do not; a
// kGt77 never gets a valid time from GGA.
TEST_F(Parsers, GgaStatusDecidesTimeValidExceptForGt77) {
  const struct { const char* status; int receiver; bool valid; } cases[] = {
      {"1", kJupiter, true}, {"2", kOtherReceiver, true}, {"0", kJupiter, false},
      {"6", kJupiter, false}, {"", kJupiter, false}, {"1", kGt77, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    settings.Receiver = c.receiver;
    // Cleared before each sentence so a valid time from the previous case cannot carry over.
    st().pps.InvalidateTime();
    TakeSentence(st(), links(), "$GPGGA", std::string("120000,,,,,") + c.status + ",,,,,,,,*00\r\n");
    EXPECT_EQ(st().pps.TimeValid(), c.valid);
  }
}

// For kGt77, validity and arming come only from the PFEC GPtps sentence; its status 2 leaves the
// time invalid, while 3 validates it and arms the pulse.
TEST_F(Parsers, Gt77TimeIsValidOnlyByItsTimeSentence) {
  settings.Receiver = kGt77;
  TakeSentence(st(), links(), "$GPGGA", "120000,3540.5,N,13945.25,E,1,08,1.0,40.0,M,39.0,M,,*5C\r\n");
  EXPECT_FALSE(st().pps.TimeValid());
  EXPECT_FALSE(st().pps.PpsArmed());
  // A line as the HP 58534A sends it (field 3 is the 1PPS status).
  TakeSentence(st(), links(), "$PFEC", "GPtps,101025222450,2,1,1,090101000000,00,15,101025162124,1607,167104\n");
  EXPECT_FALSE(st().pps.TimeValid());
  EXPECT_EQ(st().rx.TpsStatusText, "2");
  TakeSentence(st(), links(), "$PFEC", "GPtps,101025222450,3,1,1,090101000000,00,15,101025162124,1607,167104\n");
  EXPECT_TRUE(st().pps.TimeValid());
  EXPECT_EQ(st().rx.TpsStatusText, "3");
  EXPECT_TRUE(st().rx.TpsSeen);
  EXPECT_TRUE(st().pps.PpsArmed());
}

// The RMC status letter becomes the same digit a GGA would give: A gives 1, V or empty gives 0,
// and anything after the letter is kept ("AX" gives "1X", still valid).
TEST_F(Parsers, RmcStatusBecomesAFixDigit) {
  const struct { const char* field; const char* text; bool valid; } cases[] = {
      {"A", "1", true}, {"V", "0", false}, {"", "0", false}, {"AX", "1X", true},
  };
  int second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    st().pps.InvalidateTime();
    // The time field runs 120010, 120011, ..., so each case names a second of its own.
    TakeSentence(st(), links(), "$GPRMC", "1200" + std::to_string(10 + second++) + "," + c.field + ",,,,,,,011225,,,A*6A\r\n");
    EXPECT_EQ(st().rx.StatusText, c.text);
    EXPECT_EQ(st().pps.TimeValid(), c.valid);
  }
}

// The last case shows that out-of-range fields are normalised. For 24:60:60 with dSec 0, second 60
// becomes minute 61, second 0; minute 61 becomes hour 25, minute 1; hour 25 becomes day 11, hour
// 1. The result is 01:01:00 on day 11. A binary receiver (nmea false) takes no dSec.
TEST_F(Parsers, SecondCorrectionCarriesOnce) {
  const struct { bool nmea; int dSec; int h, m, s, day; int eh, em, es, eday; } cases[] = {
      {true, 2, 23, 59, 58, 10, 0, 0, 0, 11},     {true, -3, 0, 0, 1, 10, 23, 59, 58, 9},
      {true, 2, 12, 0, 59, 10, 12, 1, 1, 10},     {true, 9, 12, 59, 55, 10, 13, 0, 4, 10},
      {false, 2, 23, 59, 58, 10, 23, 59, 58, 10}, {true, 0, 24, 60, 60, 10, 1, 1, 0, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << " + " << c.dSec);
    cfg.NmeaMode = c.nmea;
    settings.dSec = c.dSec;
    PpsTimingRecord& p = st().pps;
    p.UtcYear = 2025;
    p.UtcMonth = 6;
    p.UtcDay = c.day;
    p.ReceiverDateKnown = true;
    // The held date goes with the time as the receiver sent it.
    p.DateTimeOfDay = c.h * 3600 + c.m * 60 + c.s + (c.nmea ? c.dSec : 0);
    SetTime(c.h, c.m, c.s);
    ApplySecondCorrection(st().pps, st().labels, links());
    ExpectTime(c.eh, c.em, c.es);
    // The NTP seconds of the corrected label, date included, prove that the date carried exactly
    // once (10 to 11, or 10 back to 9).
    EXPECT_EQ(ReceiverSecondNtp(p, 0), ReceiverTimeToNtpSeconds(2025, 6, c.eday, c.eh, c.em, c.es));
  }
}

// A second correction that moves a label across a midnight with a leap
// second counts the leap minute: 61 seconds with one inserted, 59 with one
// deleted, as the system's list announces it or a label of 60 shows it.
// Without a list, the seconds it may make a second off at the end of a
// month are marked so (not measured, not served).
TEST_F(Parsers, ASecondCorrectionAcrossALeapSecondCountsTheLeapMinute) {
  // Both lists end in an entry at this new year: 38 after 37 means one second inserted, 36 means
  // one deleted.
  const double newYear = ReceiverTimeToNtpSeconds(2027, 1, 1, 0, 0, 0);
  const std::string at = std::to_string(static_cast<int64_t>(newYear));
  const std::string inserted = "#@\t4291747200\n3692217600\t37\n" + at + "\t38\n";
  const std::string deleted = "#@\t4291747200\n3692217600\t37\n" + at + "\t36\n";
  const struct {
    const std::string* list;  // nullptr: none to be read
    bool monthEnd;            // the midnight ends a month (else the 16th of December's)
    int dSec, h, m, s;
    int eh, em, es;
    bool leapSecond;
  } cases[] = {
      {&inserted, true, 1, 23, 59, 58, 23, 59, 59, false}, {&inserted, true, 1, 23, 59, 59, 23, 59, 60, true},
      {&inserted, true, 1, 23, 59, 60, 0, 0, 0, false},    {&inserted, true, 1, 0, 0, 0, 0, 0, 1, false},
      {&inserted, true, 2, 23, 59, 58, 23, 59, 60, true},  {&inserted, true, 2, 23, 59, 59, 0, 0, 0, false},
      {&inserted, true, 2, 23, 59, 60, 0, 0, 1, false},    {&inserted, true, -1, 0, 0, 0, 23, 59, 60, true},
      {&inserted, true, -1, 0, 0, 1, 0, 0, 0, false},      {&deleted, true, 1, 23, 59, 57, 23, 59, 58, false},
      {&deleted, true, 1, 23, 59, 58, 0, 0, 0, false},     {&deleted, true, -1, 0, 0, 0, 23, 59, 58, false},
      {nullptr, true, 1, 23, 59, 57, 23, 59, 58, false},   {nullptr, true, 1, 23, 59, 58, 23, 59, 59, true},
      {nullptr, true, 1, 23, 59, 59, 0, 0, 0, true},       {nullptr, true, 1, 23, 59, 60, 0, 0, 0, false},
      {nullptr, true, 0, 23, 59, 60, 23, 59, 60, true},    {nullptr, true, -2, 0, 0, 1, 23, 59, 59, true},
      {nullptr, false, 1, 23, 59, 59, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.list == &inserted ? "inserted " : c.list ? "deleted " : "no list ")
                                    << c.h << ":" << c.m << ":" << c.s << " + " << c.dSec);
    // The fake clock starts 20 s before a midnight. That midnight is the new year, or 15 days
    // earlier, which is the one ending 16 December.
    ReceiverTimeWorld w((c.monthEnd ? newYear : newYear - 15 * 86400) - 20);
    if (c.list) {
      w.fake.leapSeconds.text = *c.list;
    } else {
      w.fake.leapSeconds.text.reset();
    }
    // With the text reset, no list can be read, and the no-list cases below follow from that.
    w.leaps.Refresh(w.fake.time.Now());
    w.cfg.NmeaMode = true;
    w.settings.dSec = c.dSec;
    PpsTimingRecord& p = w.st().pps;
    p.UtcHour = c.h;
    p.Minute = c.m;
    p.Second = c.s;
    // The last argument tells the correction whether the receiver's own label shows second 60.
    ApplySecondCorrection(w.st().pps, w.st().labels, w.links(), c.s == 60);
    EXPECT_EQ(p.UtcHour, c.eh);
    EXPECT_EQ(p.Minute, c.em);
    EXPECT_EQ(p.Second, c.es);
    // With the inserted list, 23:59:58 + 2 lands on 23:59:60 and is marked. With the deleted list,
    // 23:59:58 + 1 skips to 00:00:00. With no list, the seconds next to a month-end midnight are
    // marked, because they may be a second off; the mid-December midnight marks nothing.
    EXPECT_EQ(p.LeapSecond, c.leapSecond);
  }
}

// Around midnight, month and year ends, in every order of the sentences of
// a burst and with every second correction, the receiver's coming second is
// the true one: the date goes with the time its own sentence carried.
TEST_F(Parsers, TheComingSecondIsRightAtMidnightInEverySentenceOrder) {
  // Each order is three-letter kinds joined by single spaces, so the burst loop steps by 4
  // characters.
  const char* const orders[] = {"RMC GGA", "GGA RMC", "GGA ZDA", "ZDA GGA", "RMC", "GGA"};
  // Midnights and seconds next to them: a year end, 1 March of a common year and of a leap year,
  // and the second after 29 February 2028.
  const double seconds[] = {
      ReceiverTimeToNtpSeconds(2026, 1, 1, 0, 0, 0),   ReceiverTimeToNtpSeconds(2026, 1, 1, 0, 0, 1),
      ReceiverTimeToNtpSeconds(2025, 12, 31, 23, 59, 59), ReceiverTimeToNtpSeconds(2026, 3, 1, 0, 0, 0),
      ReceiverTimeToNtpSeconds(2028, 3, 1, 0, 0, 0),   ReceiverTimeToNtpSeconds(2028, 2, 29, 0, 0, 1),
  };
  // For a time, the format is ignored and HHMMSS is written. For a date, the arguments are day,
  // month, two-digit year and four-digit year; the ZDA format picks day, month and full year with
  // POSIX positional specifiers.
  auto stamp = [](double t, const char* format, bool date) {
    const LocalTimeRecord r = NtpSecondsToLocalTime(t, 0);
    char text[32];
    if (date) {
      std::snprintf(text, sizeof text, format, r.Day, r.Month, r.Year % 100, r.Year);
    } else {
      std::snprintf(text, sizeof text, "%02d%02d%02d", r.Hour, r.Minute, r.Second);
    }
    return std::string(text);
  };
  // One burst: the sentences of the raw second t in the given order.
  auto burst = [&](const std::string& order, double t) {
    for (size_t at = 0; at < order.size(); at += 4) {
      const std::string kind = order.substr(at, 3);
      const std::string time = stamp(t, "", false);
      if (kind == "RMC") TakeSentence(st(), links(), "$GPRMC", time + ",A,,,,,,," + stamp(t, "%02d%02d%02d", true) + ",,,A*00\r\n");
      if (kind == "GGA") TakeSentence(st(), links(), "$GPGGA", time + ",,,,,1,,,,,,,,*00\r\n");
      if (kind == "ZDA") TakeSentence(st(), links(), "$GPZDA", time + "," + stamp(t, "%1$02d,%2$02d,%4$04d", true) + ",00,00*00\r\n");
    }
  };
  for (int dSec : {-2, 0, 1, 2}) {
    for (const char* order : orders) {
      for (double coming : seconds) {
        SCOPED_TRACE(testing::Message() << order << " dSec " << dSec << " coming "
                                        << stamp(coming, "", false) << " " << stamp(coming, "%02d%02d%02d", true));
        settings.dSec = dSec;
        Reconnect();
        // The label that dSec shifts onto `coming`. The RMC GGA burst a second earlier leaves a
        // held date from the second before, so the test fails if that older date were paired with
        // the new time.
        const double raw = coming - dSec;
        burst("RMC GGA", raw - 1);  // the second before, with its date
        burst(order, raw);
        // The reference passed is 0.3 s after the expected second, and the result must be that
        // whole second exactly.
        EXPECT_EQ(ReceiverSecondNtp(st().pps, coming + 0.3), coming);
      }
    }
  }
}

// Dates read against the floor of this release: 1024 weeks early (a GPS
// week-number rollover) is moved on and told once; a date that cannot be
// true is no time source, and told; two-digit years are 2000 + yy.
TEST_F(Parsers, ReceiverDatesAreReadAgainstTheDateFloor) {
  // From these cases, dates up to 2024-12-31 are moved on 1024 weeks (7168 days), and 2025-01-01
  // is kept. 2044-08-16 is the last date accepted and 17 August is refused. Two-digit years are
  // read as 2000 + yy, so "220899" is 2099 and is refused. Impossible days (32, 29 February 2027)
  // are refused, as is any month 13.
  const struct { const char* kind; const char* date; int y, m, d; bool known, moved; } cases[] = {
      {"RMC", "141005", 2025, 5, 30, true, true},    {"RMC", "010125", 2025, 1, 1, true, false},
      {"RMC", "311224", 2044, 8, 16, true, true},    {"RMC", "220899", 0, 0, 0, false, false},
      {"RMC", "060480", 0, 0, 0, false, false},      {"RMC", "321226", 0, 0, 0, false, false},
      {"RMC", "290227", 0, 0, 0, false, false},      {"RMC", "999999", 0, 0, 0, false, false},
      {"ZDA", "14,10,2005", 2025, 5, 30, true, true}, {"ZDA", "16,8,2044", 2044, 8, 16, true, false},
      {"ZDA", "17,8,2044", 0, 0, 0, false, false},   {"ZDA", "1,1,1979", 0, 0, 0, false, false},
      {"ZDA", "1,1,2100", 0, 0, 0, false, false},
      {"ZDA", "2147483647,-2147483648,2025", 0, 0, 0, false, false},
      {"1000", "2005/06/13", 2025, 1, 27, true, true}, {"1000", "2025/13/01", 0, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.date);
    Reconnect();
    const std::string kind = c.kind;
    // Each date is sent twice, yet the rollover and refusal notices must each appear at most once.
    for (int repeat = 0; repeat < 2; ++repeat) {
      if (kind == "RMC") TakeSentence(st(), links(), "$GPRMC", std::string("120000,A,,,,,,,") + c.date + ",,,A*00\r\n");
      if (kind == "ZDA") TakeSentence(st(), links(), "$GPZDA", std::string("120000,") + c.date + ",00,00*00\r\n");
      if (kind == "1000") TakeSentence(st(), links(), "#1000", std::string(",,,,,,0,") + c.date + ",");
    }
    EXPECT_EQ(st().pps.ReceiverDateKnown, c.known);
    EXPECT_EQ(st().pps.DateRefused, !c.known);
    // No sentence here brings reception to normal, so the time is unusable whatever the date.
    EXPECT_EQ(st().TimeUsable(), false);  // reception is not normal here anyway
    if (c.known) {
      EXPECT_EQ(st().pps.UtcYear, c.y);
      EXPECT_EQ(st().pps.UtcMonth, c.m);
      EXPECT_EQ(st().pps.UtcDay, c.d);
    }
    EXPECT_EQ(log.Count("GPS週番号の周回"), c.moved ? 1 : 0);
    EXPECT_EQ(log.Count("は正しくありません"), c.known ? 0 : 1);
    // Cleared so each case counts only its own notices.
    log.lines.clear();
  }
}

// The local hour wraps into 0..23: 20 + 9 = 29 gives 5, 3 - 5 = -2 gives 22, 11 + 13 = 24 gives 0,
// and 12 - 13 = -1 gives 23.
TEST_F(Parsers, LocalHourFollowsTheTimeZone) {
  const struct { int zone, utc, local; } cases[] = {
      {9, 20, 5}, {-5, 3, 22}, {9, 0, 9}, {0, 23, 23}, {13, 11, 0}, {-13, 12, 23},
  };
  for (const auto& c : cases) {
    settings.TimeZone = c.zone;
    SetTime(c.utc, 0, 0);
    // With dSec 0 the correction leaves the UTC second alone and only derives the local hour.
    ApplySecondCorrection(st().pps, st().labels, links());
    EXPECT_EQ(st().pps.LocalHour, c.local) << c.zone << " " << c.utc;
  }
}

TEST_F(Parsers, UnreadableNumbersLeaveEarlierValues) {
  settings.dSec = 2;
  // A time that cannot be read whole is neither taken nor shifted by dSec:
  // the held second must not drift with every sentence that has no time.
  const struct { const char* field; int eh, em, es; } times[] = {
      {"", 10, 20, 30}, {"12", 10, 20, 30}, {"1234x5", 10, 20, 30}, {"ab", 10, 20, 30},
      {" 1 2 3", 1, 2, 5}, {"-1", 10, 20, 30}, {"235958", 0, 0, 0},
  };
  // " 1 2 3" is read as 1:2:3, because %2d skips leading spaces, and then shifted by 2 to 1:2:5.
  // "235958" + 2 carries to 00:00:00. Fields that cannot be read whole leave 10:20:30 unshifted.
  for (const auto& c : times) {
    SCOPED_TRACE(c.field);
    SetTime(10, 20, 30);
    TakeSentence(st(), links(), "$GPGGA", std::string(c.field) + ",,,,,,,,,,,,*00\r\n");
    ExpectTime(c.eh, c.em, c.es);
  }
  st().pps.UtcDay = 4;
  st().pps.UtcMonth = 5;
  st().pps.UtcYear = 2024;
  // The day field cannot be read, so the held date stays and is not marked as the receiver's.
  TakeSentence(st(), links(), "$GPZDA", "120000,x,,7,*00\r\n");  // no date: the held one stays, unknown
  EXPECT_EQ(st().pps.UtcDay, 4);
  EXPECT_EQ(st().pps.UtcMonth, 5);
  EXPECT_EQ(st().pps.UtcYear, 2024);
  EXPECT_FALSE(st().pps.ReceiverDateKnown);
  // An RMC without a date keeps the year (no century is added to it).
  st().pps.UtcYear = 2024;
  TakeSentence(st(), links(), "$GPRMC", "120000,V,,,,,,,,,,N*00\r\n");
  EXPECT_EQ(st().pps.UtcYear, 2024);
  // "0102" has only a day and a month, which is not enough to change any of the three date fields.
  TakeSentence(st(), links(), "$GPRMC", "120000,V,,,,,,,0102,,,N*00\r\n");  // half a date is no date
  EXPECT_EQ(st().pps.UtcDay, 4);
  EXPECT_EQ(st().pps.UtcMonth, 5);
  EXPECT_EQ(st().pps.UtcYear, 2024);
  EXPECT_FALSE(st().pps.ReceiverDateKnown);
}

// Each input goes through both ScanInts and sscanf; every output starts at -7, so a field left
// untouched must match too.
TEST_F(Parsers, ScanIntsReadsLikeSscanf) {
  const char* formats[] = {"%2d%2d%2d", "%d:%d:%d", "%d/%d/%d", "%d"};
  const char* inputs[] = {"",         "123456",   "123456.789", "1",         "12:34:56", "1:2",
                          "2025/12/01", " 7/ 8 /9", "+1-2+3",    "--5",       "12 34 56", "9x",
                          "12:-3:+4",  "00:00:01",  "1/2/",       "ab12",      " ",        "-"};
  for (const char* format : formats) {
    for (const char* input : inputs) {
      int a = -7, b = -7, c = -7, x = -7, y = -7, z = -7;
      int n = std::sscanf(input, format, &x, &y, &z);
      // sscanf returns EOF (negative) when input ends before the first conversion; ScanInts
      // reports 0 in that case.
      if (n < 0) n = 0;
      EXPECT_EQ(ScanInts(input, format, {&a, &b, &c}), n) << format << " '" << input << "'";
      EXPECT_EQ(a, x) << format << " '" << input << "'";
      EXPECT_EQ(b, y) << format << " '" << input << "'";
      EXPECT_EQ(c, z) << format << " '" << input << "'";
    }
  }
  // Overflow is kept out of the sscanf comparison; ScanInts clamps it to INT_MAX.
  int big = 0;
  EXPECT_EQ(ScanInts("99999999999999999999", "%d", {&big}), 1);
  EXPECT_EQ(big, 2147483647);
}

// A ZDA has no fix status: its date is taken, its time never becomes the
// second's.
TEST_F(Parsers, ZdaTakesAFourDigitYearButNotTheTime) {
  // The ZDA date is taken with its four-digit year, while the held time and the pending second are
  // left alone.
  SetTime(10, 20, 30);
  TakeSentence(st(), links(), "$GPZDA", "120213.000,31,07,2026,+00,00*79\r\n");
  ExpectTime(10, 20, 30);
  EXPECT_EQ(st().pps.UtcDay, 31);
  EXPECT_EQ(st().pps.UtcMonth, 7);
  EXPECT_EQ(st().pps.UtcYear, 2026);
  EXPECT_TRUE(st().pps.ReceiverDateKnown);
  EXPECT_FALSE(st().timing.SecondPending);
}

// The date advances one day when the label is 00:00:00 or 00:00:01, including across a month end,
// a year end and 29 February 2024. At 00:00:02 or 23:59:59 it stays.
TEST_F(Parsers, Bin1108StepsTheDateAtMidnight) {
  const struct { int y, mo, d; const char* time; int ey, emo, ed; } cases[] = {
      {2025, 1, 31, "00:00:01", 2025, 2, 1},  {2025, 12, 31, "00:00:01", 2026, 1, 1},
      {2025, 12, 31, "00:00:00", 2026, 1, 1}, {2024, 2, 28, "00:00:01", 2024, 2, 29},
      {2025, 2, 28, "00:00:01", 2025, 3, 1},  {2025, 1, 31, "00:00:02", 2025, 1, 31},
      {2025, 1, 30, "00:00:01", 2025, 1, 31}, {2025, 1, 31, "23:59:59", 2025, 1, 31},
  };
  // NmeaMode false makes the receiver binary, so the 5 s correction must not show up in the date.
  settings.dSec = 5;  // not applied to binary receivers
  cfg.NmeaMode = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.time);
    st().pps.UtcYear = c.y;
    st().pps.UtcMonth = c.mo;
    st().pps.UtcDay = c.d;
    TakeSentence(st(), links(), "#1108", std::string("1,") + c.time + ",");
    EXPECT_EQ(st().pps.UtcYear, c.ey);
    EXPECT_EQ(st().pps.UtcMonth, c.emo);
    EXPECT_EQ(st().pps.UtcDay, c.ed);
  }
}

TEST_F(Parsers, Bin1108StartsTheSecondWhateverBaseMesg) {
  cfg.NmeaMode = false;
  settings.BaseMesg = 1;
  settings.TimeZone = 9;
  // Local hour 16 + 9 = 25 wraps to 1. The second starts even though BaseMesg is 1.
  TakeSentence(st(), links(), "#1108", "1,16:30:09,");
  ExpectTime(16, 30, 9);
  EXPECT_EQ(st().pps.LocalHour, 1);
  EXPECT_EQ(st().rx.TimeMarkStatusText, "1");
  EXPECT_TRUE(st().pps.TimeValid());
  EXPECT_TRUE(st().timing.SecondPending);
  EXPECT_EQ(st().timing.SecondStarts, 1u);
  EXPECT_TRUE(st().rx.Bin1108Seen);
  // Cleared first, so a status of 0 is seen leaving the time invalid rather than keeping the
  // earlier validity.
  st().pps.InvalidateTime();
  TakeSentence(st(), links(), "#1108", "0,16:30:10,");
  EXPECT_FALSE(st().pps.TimeValid());
  EXPECT_EQ(st().rx.TimeMarkStatusText, "0");
}

// 1000 fields: status, satellites, latitude, longitude, antenna, geoid, datum code, date. Code 0
// and code 178 have their own names, and any other code is shown by number. For a kCca370h the
// datum text stays as it was.
TEST_F(Parsers, Bin1000TakesPositionDatumAndDate) {
  const struct { int receiver; const char* datum; const char* text; } cases[] = {
      {kJupiter, "0", "WGS-84系"}, {kJupiter, "178", "日本測地系"},
      {kJupiter, "52", "測地系:52"}, {kCca370h, "", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datum);
    settings.Receiver = c.receiver;
    st().rx.DatumText = view.LabelMapDatum = "old";
    // Disarmed first, so the arming seen afterwards comes from this sentence.
    st().pps.DisarmPulse();
    TakeSentence(st(), links(), "#1000", std::string("1,7,3530.0000N,13945.2500E,40.1M,39.0M,") + c.datum +
                          ",2025/12/01,");
    EXPECT_EQ(st().rx.StatusText, "1");
    EXPECT_EQ(st().rx.SatelliteText, "7");
    EXPECT_EQ(st().rx.LatitudeText, "3530.0000N");
    EXPECT_EQ(st().rx.LongitudeText, "13945.2500E");
    EXPECT_EQ(st().rx.AntennaText, "40.1M");
    EXPECT_EQ(st().rx.GeoidText, "39.0M");
    EXPECT_EQ(st().rx.DatumText, c.text);
    EXPECT_EQ(view.LabelMapDatum, c.text);
    EXPECT_EQ(st().pps.UtcYear, 2025);
    EXPECT_EQ(st().pps.UtcMonth, 12);
    EXPECT_EQ(st().pps.UtcDay, 1);
    EXPECT_TRUE(st().rx.Bin1000Seen);
    EXPECT_TRUE(st().pps.PpsArmed());
    EXPECT_TRUE(st().pps.ReceiverDateKnown);
    EXPECT_FALSE(st().timing.SecondPending);
  }
}

TEST_F(Parsers, SsdShowsTheLastDatumCode) {
  const struct { const char* body; const char* text; int code; } cases[] = {
      {"GPssd,G001,*00\r\n", "WGS-84系", 1},
      {"GPssd,G003,*00\r\n", "日本測地系", 3},
      {"GPssd,G005,*00\r\n", "測地系:005", 5},
      {"GPssd,G001,X12,G005,1,*00\r\n", "測地系:005", 5},
      {"GPssd,G0010,*00\r\n", "WGS-84系", 10},
      {"GPssd,G005*00\r\n", "old", 99},  // not comma-terminated: not a field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    st().rx.DatumText = view.LabelMapDatum = "old";
    // Set to 99 so that a sentence which takes no code leaves a visible 99.
    cfg.ReceiverDatumCode = 99;
    TakeSentence(st(), links(), "$PFEC", c.body);
    EXPECT_EQ(st().rx.DatumText, c.text);
    EXPECT_EQ(view.LabelMapDatum, c.text);
    // When there are several G fields, the last one wins. A G field without a closing comma is not
    // read, so both the text and the code stay as they were.
    EXPECT_EQ(cfg.ReceiverDatumCode, c.code);
  }
}

TEST_F(Parsers, GrmmShowsTheDatumNameUpTo31Characters) {
  const struct { const char* body; const char* text; } cases[] = {
      {"WGS 84*06\r\n", "WGS 84"},
      {"NAD83*29\n", "NAD83"},
      {"Tokyo,Mean,Value*00\r\n", "Tokyo,Mean,Value"},
      {"European 1950 Mean for Western Europe*11\r\n", "European 1950 Mean for Western "},
      {"No checksum\r\n", "No checksum"},
  };
  // The name runs to the '*' or the line end, keeping commas, and is cut at 31 bytes. "European
  // 1950 Mean for Western " is exactly 31, trailing space included.
  for (const auto& c : cases) {
    TakeSentence(st(), links(), "$PGRMM", c.body);
    EXPECT_EQ(st().rx.DatumText, c.text);
    EXPECT_EQ(view.LabelMapDatum, c.text);
  }
}

TEST_F(Parsers, OverlongFieldsAreCut) {
  const std::string f20 = "12345678901234567890";
  // Field texts are capped at 15 bytes, and the cap applies to the joined text. A 20-digit
  // latitude loses its "N", while 14 digits plus "E" fits exactly.
  TakeSentence(st(), links(), "$GPGGA", "120000," + f20 + ",N,12345678901234,E," + f20 + ",99,1,1.0,M," + f20 + ",M,,*00\r\n");
  EXPECT_EQ(st().rx.LatitudeText, "123456789012345");
  EXPECT_EQ(st().rx.LongitudeText, "12345678901234E");
  EXPECT_EQ(st().rx.StatusText, "123456789012345");
  EXPECT_EQ(st().rx.SatelliteText, "99");
  EXPECT_EQ(st().rx.GeoidText, "123456789012345");
  TakeSentence(st(), links(), "$PFEC", "GPtps,x," + f20 + ",");
  EXPECT_EQ(st().rx.TpsStatusText, "123456789012345");
  TakeSentence(st(), links(), "#1108", f20 + ",00:00:10,");
  EXPECT_EQ(st().rx.TimeMarkStatusText, "123456789012345");
  // A long datum code is cut at 31 bytes without splitting a character.
  settings.Receiver = kJupiter;
  TakeSentence(st(), links(), "#1000", ",,,,,," + f20 + f20 + ",,");
  // "測地系:" takes 10 bytes (three 3-byte characters and a colon), so 21 digits fill the 31-byte
  // limit.
  EXPECT_EQ(st().rx.DatumText, "測地系:" + (f20 + f20).substr(0, 21));
  std::string cut;
  CopyText(cut, "ab測地系", 4);  // "測" is three bytes: only "ab" fits
  EXPECT_EQ(cut, "ab");
}

}  // namespace

namespace {

// A fractional label: the coming second is the next whole one after the fix
// and its burst, and the fix is that much before it.
TEST_F(Parsers, FractionalLabelsPlaceTheFix) {
  settings.Receiver = kOtherReceiver;  // burst 100 ms after the fix
  settings.dSec = 1;
  Reconnect();
  const struct { const char* time; int second; double fixToSecond; } cases[] = {
      {"120010.438", 11, 0.562}, {"120011.000", 12, 1.0}, {"120012.950", 14, 1.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    TakeSentence(st(), links(), "$GPGGA", std::string(c.time) + ",3540.5,N,13945.2,E,1,08,1.0,40.0,M,39.0,M,,\r\n");
    // The fix plus the 100 ms burst gives the time; the coming second is the next whole one after
    // it. 12.950 + 0.1 = 13.05, so the second is 14 and the fix is 14 - 12.95 = 1.05 s before it.
    EXPECT_EQ(st().pps.Second, c.second);
    EXPECT_NEAR(st().pps.FixToSecond, c.fixToSecond, 1e-9);
  }
}

// At 10 Hz the fixes after the whole second's are not the second's: an RTK
// float GGA at .1 without a fix does not take the whole second's fix away,
// nor its position.
TEST_F(Parsers, OtherFixesOfAFastReceiverAreNotTheSeconds) {
  settings.dSec = 1;
  auto gga = [&](const char* time, const char* quality, const char* lat) {
    TakeSentence(st(), links(), "$GNGGA", std::string(time) + "," + lat + ",N,09345.0,W," + quality +
                                     ",10,0.9,278.1,M,-31.4,M,,\r\n");
  };
  // Quality 4 at .90 and at .00; the .00 fix is the whole second's.
  gga("132819.90", "4", "4134.0");
  gga("132820.00", "4", "4134.1");
  EXPECT_TRUE(st().rx.CycleFix);
  EXPECT_TRUE(st().pps.TimeValid());
  gga("132820.10", "0", "4134.2");
  gga("132820.20", "6", "4134.3");
  EXPECT_TRUE(st().rx.CycleFix);
  EXPECT_TRUE(st().pps.TimeValid());
  EXPECT_EQ(st().rx.LatitudeText, "4134.1N");
  // The .10 and .20 fixes change neither the latitude nor the validity. The second is 20 plus dSec
  // 1.
  EXPECT_EQ(st().pps.Second, 21);
}

}  // namespace
