/*
 * Tests the NMEA sentence decoder on sentences written as received, including the leading "$" and
 * the trailing checksum. Each sentence is split at its first comma into a name and a body and
 * passed to DecodeSentence. The tests check the decoded time of day, its fraction, whether a fix
 * was reported and any date. They also check which sentences get no report at all.
 */
#include "timekeeping/sentence_decoders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Everything after the first comma, so the checksum stays on the last field. A sentence without a
// comma gives npos + 1, which wraps to 0, so the whole text is returned.
std::string_view Body(std::string_view sentence) { return sentence.substr(sentence.find(',') + 1); }
// The name keeps its "$" or "$$" and talker, e.g. "$GNRMC"; with no comma the whole sentence is
// the name.
std::string_view Name(std::string_view sentence) { return sentence.substr(0, sentence.find(',')); }

// Mirrors how a receiver line reaches DecodeSentence: name and fields passed separately.
std::optional<SentenceReport> Decode(std::string_view sentence) {
  return DecodeSentence(Name(sentence), Body(sentence));
}

// Real receivers' sentences: every talker, "$$", GNS, the fix qualities and
// mode indicators, fractional labels.
TEST(SentenceDecoders, ReadWhatRealReceiversSend) {
  // fixSentence says whether the type reports a fix at all; fix is that report's verdict for this
  // sentence.
  const struct {
    const char* sentence;
    bool fixSentence, fix;
    int h, m, s;
    double fraction;
  } cases[] = {
      {"$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76", true, true, 9, 27, 50, 0},
      {"$GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133*6A", true, true, 13, 28, 19, 0.6},
      {"$GNGGA,132820.10,4134.4979,N,09345.0343,W,4,10,0.9,278.1,M,-31.4,M,1.0,0133*00", true, true, 13, 28, 20, 0.1},
      {"$GNGGA,132820.20,4134.4979,N,09345.0343,W,5,10,0.9,278.1,M,-31.4,M,1.0,0133*00", true, true, 13, 28, 20, 0.2},
      {"$GPGGA,120000,3540.5,N,13945.2,E,6,05,1.0,40.0,M,39.0,M,,*00", true, false, 12, 0, 0, 0},
      {"$GPGGA,120000,3540.5,N,13945.2,E,0,00,,,M,,M,,*00", true, false, 12, 0, 0, 0},
      {"$INGGA,194104,4426.1138,N,07140.5536,W,2,10,0.9,267.9,M,,,,*13", true, true, 19, 41, 4, 0},
      {"$$GNRMC,135806.000,A,4723.00484,N,00045.88150,E,0.5,120.9,210325,,,A,C*11", true, true, 13, 58, 6, 0},
      {"$GNRMC,223745.00,A,3806.62964,N,12237.61382,W,0.040,,110720,,,D,V*0E", true, true, 22, 37, 45, 0},
      {"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D", true, true, 3, 7, 19, 0},
      {"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,E*7D", true, false, 3, 7, 19, 0},
      {"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,N*7D", true, false, 3, 7, 19, 0},
      {"$GPRMC,220952.00,A,4742.21,N,01200.75,E,0.0,0.0,181223,0.0,E*5A", true, true, 22, 9, 52, 0},
      {"$GPRMC,105153.408,V,5050.4122,N,00424.0,E,0,0,010203,,,N*00", true, false, 10, 51, 53, 0.408},
      {"$GNGNS,213712.000,4111.59903,N,11156.54809,W,AANN,13,0.93,01482.5,-016.5,,*52", true, true, 21, 37, 12, 0},
      {"$GNGNS,074150.799,,,,,NNNN,00,,,0.0,,0000*63", true, false, 7, 41, 50, 0.799},
      {"$GNGNS,074150.799,,,,,NNEN,00,,,0.0,,0000*63", true, false, 7, 41, 50, 0.799},
      {"$GPZDA,051134.000,04,07,2012,,*56", false, false, 5, 11, 34, 0},
      {"$GNGLL,4111.59903,N,11156.54809,W,213712.997,A,A*00", false, false, 21, 37, 12, 0.997},
  };
  // The fraction is compared within 1e-9 because ".60" and ".408" come back as doubles, e.g. 0.6
  // from "132819.60".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const auto r = Decode(c.sentence);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->fixSentence, c.fixSentence);
    EXPECT_EQ(r->fix, c.fix);
    ASSERT_TRUE(r->hasTime);
    EXPECT_EQ(r->hour, c.h);
    EXPECT_EQ(r->minute, c.m);
    EXPECT_EQ(r->second, c.s);
    EXPECT_NEAR(r->fraction, c.fraction, 1e-9);
  }
}

// RMC carries a two-digit year, so "110720" must come back as 2020-07-11; ZDA gives the year in
// full.
TEST(SentenceDecoders, DatesGoWithTheirSentence) {
  const auto rmc = Decode("$GNRMC,223745.00,A,3806.62964,N,12237.61382,W,0.040,,110720,,,D,V*0E");
  ASSERT_TRUE(rmc && rmc->hasDate);
  EXPECT_EQ(rmc->year, 2020);
  EXPECT_EQ(rmc->month, 7);
  EXPECT_EQ(rmc->day, 11);
  const auto zda = Decode("$GNZDA,213712.000,12,02,2026,,*4B");
  ASSERT_TRUE(zda && zda->hasDate);
  EXPECT_EQ(zda->year, 2026);
  EXPECT_EQ(zda->day, 12);
  // A day field that is not a number leaves the sentence without a date.
  EXPECT_FALSE(Decode("$GPZDA,120000,x,,7,*00")->hasDate);
}

// Too few fields, unknown types, proprietary or malformed names: no report.
TEST(SentenceDecoders, RefuseWhatTheTableDoesNotKnow) {
  // Each of these must yield no report, so a near-miss name or a short sentence cannot pass as a
  // known type.
  const char* const refused[] = {
      "$GPGGA,120000,3540.5,N,13945.2,E*00",   // ends before the quality
      "$GPRMC,120000,A,3540.5,N,13945.2,E*00", // ends before the date
      "$GPGSV,3,1,11,01,02,03,04*00",          // read by nobody
      "$GPXYZ,1,2,3,4,5,6,7,8,9,10*00",        "$gpGGA,120000,,,,,1,,,,,,,,*00",
      "$GPGGAX,120000,,,,,1,,,,,,,,*00",       "$PGRMZ,93,f,3*21",
      "$PFEC,GPxyz,1,2,3*00",
  };
  for (const char* s : refused) EXPECT_FALSE(Decode(s).has_value()) << s;
  // A doubled "$" and the talker are dropped from the type, while a proprietary "$P" name has no
  // type.
  EXPECT_EQ(NmeaType("$$GNRMC"), "RMC");
  EXPECT_EQ(NmeaType("$PGRMM"), "");
}

}  // namespace
