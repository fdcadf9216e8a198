/*
 * Checks that QtDriftFile keeps one frequency value, in ppm as the cases name it, in a .drift file
 * whose path comes from the settings file's path, either beside it or in a state directory when
 * one is given. A Read of a missing or unreadable file gives nullopt rather than a number. A Write
 * that fails returns false and leaves a FaultText that names the path. The last test checks that
 * ParseDriftText, which Read relies on, accepts exactly one finite number within the bounds.
 */
#include "platform/qt/qt_drift_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/drift_text.h"

namespace {

TEST(DriftFile, BesideTheSettingsWrittenAndReadBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // With an empty state directory the file sits beside the settings, named after them with .drift
  // for .conf. The sub directory does not exist yet, so the Write below must create it to succeed.
  QtDriftFile file(dir.filePath("sub/Quor.conf"), QString());
  EXPECT_EQ(file.Path(), dir.filePath("sub/Quor.drift"));
  EXPECT_EQ(file.Read(), std::nullopt);  // missing: none
  ASSERT_TRUE(file.Write(-40.123456));
  EXPECT_DOUBLE_EQ(file.Read().value_or(0), -40.123456);
  // A second Write replaces the first value rather than adding to it.
  ASSERT_TRUE(file.Write(3.5));
  EXPECT_DOUBLE_EQ(file.Read().value_or(0), 3.5);

  QFile raw(file.Path());
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Text that is not a number reads as none, not as a partial or zero value.
  raw.write("\x01garbage\n");
  raw.close();
  EXPECT_EQ(file.Read(), std::nullopt);
}

// A service's state directory holds it; the one learned beside the settings
// before is read until the state directory has its own. A write that
// cannot be made says where and why.
TEST(DriftFile, InTheStateDirectoryWhenThereIsOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QtDriftFile beside(dir.filePath("etc/Quor.conf"), QString());
    ASSERT_TRUE(beside.Write(-7.5));
  }
  // The path is now in the state directory, but until a file exists there, Read falls back to the
  // one written beside the settings.
  QtDriftFile file(dir.filePath("etc/Quor.conf"), dir.filePath("state"));
  EXPECT_EQ(file.Path(), dir.filePath("state/Quor.drift"));
  EXPECT_DOUBLE_EQ(file.Read().value_or(0), -7.5);
  ASSERT_TRUE(file.Write(2.25));
  EXPECT_DOUBLE_EQ(file.Read().value_or(0), 2.25);
  // Writing to the state directory never moves or deletes the older file.
  EXPECT_TRUE(QFile::exists(dir.filePath("etc/Quor.drift")));  // left as it was

  // A plain file stands where the state directory's parent must be, so the directory cannot be
  // created and the Write has to fail.
  QFile blocker(dir.filePath("not-a-dir"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QtDriftFile blocked(dir.filePath("etc/Quor.conf"), dir.filePath("not-a-dir/state"));
  EXPECT_FALSE(blocked.Write(1.0));
  EXPECT_NE(blocked.FaultText().find("not-a-dir/state/Quor.drift"), std::string::npos) << blocked.FaultText();
}

TEST(DriftFile, OnlyOneNumberWithinTheBoundsIsAFrequency) {
  struct Case {
    const char* text;
    std::optional<double> ppm;
  };
  // Spaces and CR LF around the number are accepted. 500 is inside the bounds and 500.1 is
  // outside. Two numbers, units, nan, inf and an overflowing 1e999 are all refused.
  const Case cases[] = {
      {"-40.500000\n", -40.5}, {"  12 \r\n", 12.0}, {"500", 500.0},
      {"", std::nullopt},      {"\n", std::nullopt}, {"12 13", std::nullopt},
      {"500.1", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
      {"1e999", std::nullopt}, {"12ppm", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDriftText(c.text), c.ppm);
  }
  // The text that DriftText writes parses back to the same value.
  EXPECT_EQ(ParseDriftText(DriftText(-41.25)), -41.25);
  EXPECT_EQ(ParseDriftText(std::string(100, '1')), std::nullopt);
}

}  // namespace
