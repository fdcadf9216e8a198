// Questions (OK / Cancel) of the window program, offscreen, and of the
// program without a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/qt/qt_message_boxes.h"
#include "service/headless_adapters.h"

namespace {

// Each case ends the same kind of question in its own way; Escape counts as Cancel. The owner and
// the after-each hook are shared, so the hook count is checked only once all three cases are done.
TEST(QtQuestionBox, ShowsTheTextOverItsOwnerAndEachEndReachesTheAnswer) {
  const struct {
    const char* name;
    std::function<void(QMessageBox&)> end;
    bool ok;
  } cases[] = {
      {"OK", [](QMessageBox& b) { QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton); }, true},
      {"Cancel", [](QMessageBox& b) { QTest::mouseClick(b.button(QMessageBox::Cancel), Qt::LeftButton); }, false},
      {"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
  };
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QtMessageBoxes boxes;
  boxes.SetOwner(&owner);
  int afterEach = 0;
  // The hook is expected to run once for each box that ends, so three cases give 3.
  boxes.SetAfterEach([&] { ++afterEach; });

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> answers;
    // Confirm does not block: the answer comes through the callback later, when the box ends.
    boxes.Confirm("ＰＣの時刻を合わせますか?", [&](bool ok) { answers.push_back(ok); });
    // Confirm has returned with the box open and nothing answered yet.
    EXPECT_TRUE(answers.empty());
    // The box is found as a child of the owner, and a QPointer lets the test see when it is gone.
    QPointer<QMessageBox> box = owner.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_EQ(box->text().toStdString(), "ＰＣの時刻を合わせますか?");
    EXPECT_EQ(box->windowTitle(), "Quor");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    // Window-modal: it blocks only its owner's window, not the whole program.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);

    c.end(*box);
    // The answer arrives during the click or key itself, and exactly once.
    EXPECT_EQ(answers, std::vector<bool>{c.ok});
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 2000));  // it deleted itself
    // Checked again after the box is gone, so a second callback during its teardown would be
    // caught.
    EXPECT_EQ(answers.size(), 1u);
  }
  EXPECT_EQ(afterEach, 3);
}

// A box's text can carry an address or a server's time: markup in it is
// shown as it is.
TEST(QtMessageBox, ShowsMarkupInItsTextLiterally) {
  const std::string text = "接続先 <h1><u>x</u></h1> が見つかりません!!";
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QtMessageBoxes boxes;
  boxes.SetOwner(&owner);
  const std::function<void()> shows[] = {
      [&] { boxes.Show(text); },
      [&] { boxes.ShowSystemError(text); },
      [&] { boxes.Confirm(text, [](bool) {}); },
  };
  for (const auto& show : shows) {
    bool seen = false;
    // Show and ShowSystemError return only once the box is closed.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->text().toStdString(), text);
      seen = true;
      // Rejecting is what ends each box, so the next show does not stack on an open one.
      box->reject();
    });
    show();
    // Waits until the box has been seen and no modal widget is left, which covers Confirm
    // returning before its box was handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 2000));
  }
}

TEST(HeadlessQuestion, IsToldOnStandardErrorAndAnsweredCancelFromTheMainLoop) {
  QTemporaryFile err;
  ASSERT_TRUE(err.open());
  // Flushed first so earlier buffered output does not end up in the file; stderr is restored
  // before any check so that failures still print to the real stream.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(err.handle(), STDERR_FILENO);
  StderrMessageBoxes boxes;
  std::vector<bool> answers;
  boxes.Confirm("ＰＣの時刻を合わせますか?", [&](bool ok) { answers.push_back(ok); });
  // Recorded while stderr still points at the file, to show that Confirm did not answer before
  // returning.
  const bool answeredInside = !answers.empty();
  dup2(saved, STDERR_FILENO);
  close(saved);

  EXPECT_FALSE(answeredInside);
  // The cancel answer (false) is delivered later from the event loop, which qWaitFor runs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 2000));
  EXPECT_EQ(answers, std::vector<bool>{false});
  err.seek(0);
  // One line, ending with a note that the question was cancelled because it could not be
  // confirmed.
  EXPECT_EQ(err.readAll().toStdString(), "<4>Quor: ＰＣの時刻を合わせますか? (確認できないため取り消しました)\n");
}

}  // namespace
