#pragma once
#include "platform/message_boxes.h"
#include "timekeeping/step_question.h"

// Asks the user, in a message box, to confirm a clock setting an hour or
// more from the PC's time.
class StepQuestionBox : public StepAsker {
 public:
  explicit StepQuestionBox(MessageBoxes& boxes) : boxes_(boxes) {}
  void Ask(const StepQuestion& question, std::function<void(bool ok)> answer) override;

 private:
  MessageBoxes& boxes_;
};
