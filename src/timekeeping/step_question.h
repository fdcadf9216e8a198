#pragma once
#include <functional>

#include "common/local_time.h"

// A clock setting an hour or more from the PC's time, which the user
// confirms before it is made.
struct StepQuestion {
  LocalTimeRecord target;  // the time the clock is to be set to (local)
  double pcBehind = 0;     // how far the PC clock is behind it (s; negative: ahead)
};

// Who asks the user: the discipline says what it would do, the asker words
// it and calls `answer` once with the user's choice.
class StepAsker {
 public:
  virtual ~StepAsker() = default;
  virtual void Ask(const StepQuestion& question, std::function<void(bool ok)> answer) = 0;
};
