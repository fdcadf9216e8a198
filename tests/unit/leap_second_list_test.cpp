// The system's leap-second list: read as the IERS/NTP format says, refused
// when it is not such a list, and announcing only while it holds.
#include <gtest/gtest.h>

#include <string>

#include "common/time_arithmetic.h"
#include "fakes/fake_platform.h"
#include "support/recording_log.h"
#include "timekeeping/leap_second_list.h"
#include "timekeeping/leap_second_schedule.h"

namespace {

// Two leaps, updated 2025-07-05, expiring 2026-06-28, with the hash of its
// data as the list carries it.
const std::string kList =
    "#\tLeap seconds\n"
    "#$\t3960835200\n"
    "#@\t3991593600\n"
    "#\n"
    "3644697600\t36\t# 1 Jul 2015\n"
    "3692217600\t37\t# 1 Jan 2017\r\n"
    "\n"
    "#h\tae85f6f9 da6aaf74 c8eb0544 5e2ec81d ef95e0a4\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(LeapSecondList, ReadsTheListAndTellsTheDayOfEachLeap) {
  std::string fault;
  const std::optional<LeapSecondList> list = ParseLeapSecondList(kList, fault);
  ASSERT_TRUE(list.has_value()) << fault;
  EXPECT_EQ(list->expires, 3991593600);
  ASSERT_EQ(list->changes.size(), 2u);
  const double endOf2016 = ReceiverTimeToNtpSeconds(2016, 12, 31, 0, 0, 0);
  EXPECT_EQ(LeapAtEndOfDay(*list, endOf2016), 1);
  EXPECT_EQ(LeapAtEndOfDay(*list, endOf2016 + 86399.5), 1);
  EXPECT_EQ(LeapAtEndOfDay(*list, endOf2016 + 86400), 0);
  EXPECT_EQ(LeapAtEndOfDay(*list, endOf2016 - 1), 0);
  EXPECT_EQ(LeapAtEndOfDay(*list, ReceiverTimeToNtpSeconds(2015, 6, 30, 12, 0, 0)), 0);  // the first line starts the list
  // A second taken away.
  const std::optional<LeapSecondList> deleted = ParseLeapSecondList(
      "#@\t4291747200\n3692217600\t37\n3976214400\t36\t# 1 Jan 2026\n", fault);
  ASSERT_TRUE(deleted.has_value()) << fault;
  EXPECT_EQ(LeapAtEndOfDay(*deleted, ReceiverTimeToNtpSeconds(2025, 12, 31, 23, 0, 0)), -1);
}

TEST(LeapSecondList, WhatIsNotSuchAListIsRefused) {
  const struct {
    const char* name;
    std::string text;
    const char* fault;
  } cases[] = {
      {"empty", "", "うるう秒の行がありません"},
      {"no expiry", Replaced(kList, "#@\t3991593600\n", ""), "期限(#@)がありません"},
      {"a changed line", Replaced(kList, "37\t#", "38\t#"), "6行目がその前の行に続きません"},
      {"data that no longer fits its hash", Replaced(kList, "#@\t3991593600", "#@\t4291747200"),
       "ハッシュ(#h)が内容と合いません"},
      {"a word too many", Replaced(kList, "36\t#", "36 1\t#"), "5行目が読めません"},
      {"not a number", Replaced(kList, "3644697600", "36446976x0"), "5行目が読めません"},
      {"not at midnight", Replaced(kList, "3644697600", "3644697601"), "5行目が読めません"},
      {"a number too long", Replaced(kList, "3644697600", "36446976000000000000"), "5行目が読めません"},
      {"out of order", "#@\t4291747200\n3692217600\t37\n3644697600\t36\n", "3行目がその前の行に続きません"},
      {"a garbled hash", Replaced(kList, "ae85f6f9", "ae85g6f9"), "8行目が読めません"},
      {"a garbled expiry", Replaced(kList, "#@\t3991593600", "#@\t39915936OO"), "3行目が読めません"},
      {"binary", std::string("\x00\x01\x02\n\xff\xfe", 6), "1行目が読めません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fault;
    EXPECT_FALSE(ParseLeapSecondList(c.text, fault).has_value());
    EXPECT_EQ(fault, c.fault);
  }
}

// The list is read once a UTC day: a missing, garbled or expired one
// announces nothing and is told once; one the system puts in its place is
// taken the next day.
TEST(LeapSecondSchedule, AnnouncesOnlyFromAListThatHoldsAndTellsTroubleOnce) {
  FakePlatform fake(ReceiverTimeToNtpSeconds(2026, 6, 1, 12, 0, 0));
  RecordingLog log{fake.clock};
  LeapSecondSchedule schedule{fake.leapSeconds, log};
  const double day = 86400;
  const double now = fake.time.Now();
  fake.leapSeconds.text.reset();
  schedule.Refresh(now);
  schedule.Refresh(now + 3600);
  EXPECT_EQ(fake.leapSeconds.reads, 1);
  EXPECT_FALSE(schedule.AtEndOfDay(now).has_value());
  schedule.Refresh(now + day);
  EXPECT_EQ(fake.leapSeconds.reads, 2);
  EXPECT_EQ(log.lines, std::vector<std::string>{
      "21:00:00  うるう秒の一覧 /usr/share/zoneinfo/leap-seconds.list を使えません(No such file or directory)。うるう秒を予告しません"});

  // A list that holds until 2026-06-28 00:00, with a leap at the end of 2026-06-27.
  fake.leapSeconds.text = "#@\t3991593600\n3692217600\t37\n3991593600\t38\n";
  schedule.Refresh(now + 2 * day);
  EXPECT_EQ(schedule.AtEndOfDay(now + 26 * day), 1);
  EXPECT_EQ(schedule.AtEndOfDay(now + 25 * day), 0);
  // The day that ends at the expiry is still known; the next is not.
  EXPECT_FALSE(schedule.AtEndOfDay(now + 27 * day).has_value());
  schedule.Refresh(now + 27 * day);
  schedule.Refresh(now + 28 * day);
  EXPECT_FALSE(schedule.AtEndOfDay(now + 26 * day).has_value());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("は 2026/06/28 に期限が切れています。うるう秒を予告しません"), std::string::npos);
  fake.leapSeconds.text = "#@\t3991593600\n3692217600\t37\n3991593600\t39\n";
  schedule.Refresh(now + 29 * day);  // garbled by an update
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[2].find("(3行目がその前の行に続きません)"), std::string::npos);
}

}  // namespace
