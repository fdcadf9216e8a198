// The speed hunt on the real serial port: gpssim paces its sentences at
// 115200 baud on a pseudo-terminal, which carries them whatever speed the
// line is set to and has no line speed of its own (as a USB CDC-ACM
// receiver has none). So no speed is hunted there: the line is left alone,
// the setting stays, and the user is told once that it has no effect.
#include <gtest/gtest.h>

#include <QTest>

#include "support/pty_session.h"

namespace {

TEST(SpeedHuntPty, ALineWithoutASpeedIsLeftAsItIs) {
  PtySession s("gnss", "[General]\nReceiver=4\n", {"--baud", "115200"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.Status().startsWith("受信中"); }, 15000))
      << s.Status().toStdString();
  App& app = s.app();
  ASSERT_NE(app.Receiver(), nullptr);
  EXPECT_FALSE(app.Receiver()->speedHunt.Hunting());
  EXPECT_EQ(app.settings.serial.boudRate, 5);
  int told = 0;
  for (const std::string& line : app.log.MemoLog()) {
    EXPECT_EQ(line.find("bpsで受信しました"), std::string::npos) << line;
    told += line.find("通信速度の設定はこの受信機(pty)には効きません") != std::string::npos;
  }
  EXPECT_EQ(told, 1);
}

}  // namespace
