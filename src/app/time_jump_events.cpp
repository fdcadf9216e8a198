// What a time jump under the program (a suspend, the clock set by another
// program) undoes.
#include "app/app.h"
#include "common/text_format.h"

void App::LookForTimeJump() {
  const std::optional<TimeJumpWatch::Jump> jump = jumpWatch.Look();
  if (!jump) return;
  LogWithPcTime(jump->kind == TimeJumpWatch::Jump::Kind::kResumed
                    ? StrPrintf("時刻の飛びを検出しました(休止から復帰: %.1f秒)", jump->seconds)
                    : StrPrintf("時刻の飛びを検出しました(他のプログラムが時計を変更: %+.3f秒)",
                                jump->seconds));
  discipline.CheckAgainAtOnce();
  // A request that waited across it has its receive time on the other side.
  server.NoteClockStep(counterScale.Now());
  if (ReceiverSession* s = Receiver()) {
    s->link.ForgetBeforeJump();
    s->time.ForgetBeforeJump();
  }
  if (Network()) {
    // An exchange under way measured across the jump.
    client.Cancel();
    AskServerNow(kSendPeriodic);
  }
}
