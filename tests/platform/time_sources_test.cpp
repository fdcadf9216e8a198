// The Linux time sources a time jump is told by, and the system's
// leap-second list, against the real system.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <string>

#include "platform/linux/leap_seconds_list_file.h"
#include "platform/linux/linux_counter.h"
#include "timekeeping/leap_second_list.h"

namespace {

// The boot clock runs as the counter does while the system is awake.
TEST(TimeSources, TheBootClockRunsWithTheCounter) {
  LinuxCounter counter;
  const std::optional<double> bootBefore = counter.BootSeconds();
  const uint32_t countBefore = counter.ReadCounter();
  const timespec pause{0, 50'000'000};
  nanosleep(&pause, nullptr);
  const uint32_t countAfter = counter.ReadCounter();
  const std::optional<double> bootAfter = counter.BootSeconds();
  ASSERT_TRUE(bootBefore && bootAfter);
  const double counted = static_cast<uint32_t>(countAfter - countBefore) / 1e7;
  EXPECT_GE(counted, 0.05);
  EXPECT_NEAR(*bootAfter - *bootBefore, counted, 0.005);
}

TEST(TimeSources, TheLeapSecondListIsReadOrWhyNotIsTold) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("leap-seconds.list").toStdString();
  std::string fault;
  EXPECT_FALSE(LeapSecondsListFile(path).Read(fault).has_value());
  EXPECT_EQ(fault, "No such file or directory");

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#@\t3991593600\n3692217600\t37\n");
  file.close();
  EXPECT_EQ(LeapSecondsListFile(path).Read(fault), "#@\t3991593600\n3692217600\t37\n");

  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(LeapSecondsListFile::kMaxBytes + 1, '#'));
  file.close();
  EXPECT_FALSE(LeapSecondsListFile(path).Read(fault).has_value());
  EXPECT_EQ(fault, "too large");
}

// The time-zone database's own list, where it is installed, is one the
// program reads (its hash and form included).
TEST(TimeSources, TheSystemsListIsReadable) {
  std::string fault;
  const std::optional<std::string> text = LeapSecondsListFile().Read(fault);
  if (!text) GTEST_SKIP() << LeapSecondsListFile::kSystemPath << ": " << fault;
  const std::optional<LeapSecondList> list = ParseLeapSecondList(*text, fault);
  ASSERT_TRUE(list.has_value()) << fault;
  EXPECT_GE(list->changes.size(), 28u);  // 10 s in 1972, 37 s since 2017
  EXPECT_EQ(list->changes.front().taiMinusUtc, 10);
}

}  // namespace
