/*
 * Builds the confirmation text for a clock setting and hands it, with the caller's answer
 * callback, to the message boxes.
 */
#include "app/step_question_box.h"

#include <cmath>
#include <string>

#include "common/text_format.h"

namespace {

// "3日 2時間 15分 7秒" of a length of time.
std::string SpanText(double seconds) {
  // The absolute value is split into days, hours, minutes and seconds, dropping fractions: 93784
  // gives "1日 2時間 3分 4秒". Days are left out when zero.
  auto s = static_cast<long long>(std::fabs(seconds));
  const long long days = s / 86400;
  s %= 86400;
  std::string text = days > 0 ? StrPrintf("%lld日 ", days) : std::string();
  return text + StrPrintf("%lld時間 %lld分 %lld秒", s / 3600, (s / 60) % 60, s % 60);
}

}  // namespace

void StepQuestionBox::Ask(const StepQuestion& question, std::function<void(bool ok)> answer) {
  const LocalTimeRecord& set = question.target;
  // The span has no sign, so the word after it gives the direction. A zero or negative pcBehind
  // takes the second word.
  boxes_.Confirm(StrPrintf("PCの時計を %04d/%02d/%02d %02d:%02d:%02d に合わせます。\nPCの時計は %s %sいます。よろしいですか?",
                           set.Year, set.Month, set.Day, set.Hour, set.Minute, set.Second,
                           SpanText(question.pcBehind).c_str(), question.pcBehind > 0 ? "遅れて" : "進んで"),
                 std::move(answer));
}
