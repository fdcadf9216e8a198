// The speed hunt on the real serial port: gpssim paces its sentences at
// 115200 baud on a pseudo-terminal, which carries them whatever speed the
// line is set to. So this shows only that the hunt leaves a working line
// alone: the records at the set speed end it at once, nothing is told and
// the setting stays.
#include <gtest/gtest.h>

#include <QTest>

#include "support/pty_session.h"

namespace {

TEST(SpeedHuntPty, AWorkingLineIsLeftAsItIs) {
  PtySession s("gnss", "[General]\nReceiver=4\n", {"--baud", "115200"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.Status().startsWith("受信中"); }, 15000))
      << s.Status().toStdString();
  App& app = s.app();
  ASSERT_NE(app.Receiver(), nullptr);
  EXPECT_FALSE(app.Receiver()->speedHunt.Hunting());
  EXPECT_EQ(app.Receiver()->speedHunt.Speed(), 4800u);
  EXPECT_EQ(app.settings.serial.boudRate, 5);
  for (const std::string& line : app.log.MemoLog()) {
    EXPECT_EQ(line.find("bpsで受信しました"), std::string::npos) << line;
  }
}

}  // namespace
