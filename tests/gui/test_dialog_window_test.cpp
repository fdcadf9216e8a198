// The test dialog's window over the fakes: long rows are scrolled to and told
// whole, and Enter in the command field sends.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "fakes/fake_platform.h"
#include "support/widget_find.h"
#include "ui/tformetccomm.h"

namespace {

// Each test gets a fake platform, an App over it and a dialog connected to a GT-77 receiver. The
// dialog is built only after Connect, because the test dialog model it shows belongs to the
// receiver connection.
struct TestDialogWindow : ::testing::Test {
  FakePlatform fake;
  App app{fake.platform};
  std::unique_ptr<TFormEtcComm> dialog;

  void SetUp() override {
    PrepareToRun(app);
    FormShow(app);
    app.settings.Receiver = 1;  // GT-77
    Connect(app);
    ASSERT_TRUE((app.Receiver() != nullptr));
    dialog = std::make_unique<TFormEtcComm>(app);
    dialog->show();
    // Waiting until the window is exposed gives the list real geometry, so the widths and scroll
    // bar range checked below are meaningful.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  // Reads whatever message the dialog's status bar, found by its object name, is showing now.
  std::string Status() {
    return Find<QStatusBar>(*dialog, "StatusBar")->currentMessage().toStdString();
  }
};

TEST_F(TestDialogWindow, LongRowsScrollSidewaysAndShowWholeAsTooltip) {
  // 200 letters make the row wider than the list. The markup checks that the tooltip shows the
  // text literally instead of rendering it.
  const std::string longRow = "$GPTXT,01,01,02," + std::string(200, 'A') + "<b>x</b>*00";
  app.TestDialog()->AddRow("$GPGSV,1,1,00*79\r\n");
  app.TestDialog()->AddRow(longRow + "\r\n");
  dialog->Refresh();
  auto* list = Find<QListWidget>(*dialog, "ListBoxMesg");
  ASSERT_EQ(list->count(), 2);
  QListWidgetItem* item = list->item(1);
  // The row's CR LF ending is not part of the shown text.
  EXPECT_EQ(item->text().toStdString(), longRow);
  // Laid out at its full width, which the list scrolls across.
  const int textWidth = list->fontMetrics().horizontalAdvance(item->text());
  EXPECT_GE(list->visualItemRect(item).width(), textWidth);
  QScrollBar* bar = list->horizontalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  // The scroll range plus the visible width covers the whole text, so scrolling to the end reveals
  // the row's last character.
  EXPECT_GE(bar->maximum() + list->viewport()->width(), textWidth);
  // The tooltip holds the row, its markup escaped.
  const QString tip = item->toolTip();
  EXPECT_TRUE(tip.contains(QString(200, 'A'))) << tip.toStdString();
  EXPECT_TRUE(tip.contains("&lt;b&gt;x&lt;/b&gt;")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("<b>")) << tip.toStdString();
}

TEST_F(TestDialogWindow, EnterInTheCommandFieldSendsAsTheButtonDoes) {
  auto* edit = Find<QLineEdit>(*dialog, "EditCommand");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Enter with an empty field is refused: the status asks for a command and nothing is written.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Status(), "コマンドを入力して下さい");
  EXPECT_TRUE(fake.serial.written.empty());

  QTest::keyClicks(edit, "$PFEC,GPsrq");
  QTest::keyClick(edit, Qt::Key_Return);
  // CompleteAll finishes the fake's pending writes, so their outcome reaches the app. Refresh then
  // shows the status that reports it; the command goes out with CR LF appended.
  fake.serial.CompleteAll();
  dialog->Refresh();
  const std::string sent = "$PFEC,GPsrq\r\n";
  EXPECT_EQ(fake.serial.written,
            std::vector<std::vector<uint8_t>>{std::vector<uint8_t>(sent.begin(), sent.end())});
  EXPECT_EQ(Status(), "コマンドを送信しました");
  EXPECT_TRUE(dialog->isVisible());  // Enter does not close the dialog
}

}  // namespace
