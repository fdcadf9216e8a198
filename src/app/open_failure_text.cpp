/*
 * Builds the status and log texts for a receiver port that would not open, from the failure's
 * device, reason and group and from the system's error text. The status text names the device and
 * why it failed, and the log text adds advice when the reason has some.
 */
#include "app/open_failure_text.h"

OpenFailureText OpenFailureTextOf(const SerialOpenFailure& failure, const std::string& errorText) {
  using Reason = SerialOpenFailure::Reason;
  const std::string lead = "接続に失敗!!";
  const std::string& device = failure.device;
  // With no device named, both texts are only the lead.
  if (device.empty()) return {lead, lead};
  std::string why, advice;
  switch (failure.reason) {
    case Reason::kNoDevice:
      why = device + "がありません";
      advice = "受信機のつなぎ方と、通信条件のﾃﾞﾊﾞｲｽを確かめて下さい";
      break;
    case Reason::kNoAccess:
      why = device + "を使う権限がありません";
      advice = failure.group.empty()
                   ? "ﾃﾞﾊﾞｲｽの権限を確かめて下さい"
                   : "ユーザを" + failure.group + "グループに加えて下さい: sudo usermod -aG " +
                         failure.group + " $USER (ログインし直すと有効になります)";
      break;
    case Reason::kInUse:
      why = device + "は他のプログラムが使用中です";
      advice = "そのプログラムを終えるか、通信条件で別のﾃﾞﾊﾞｲｽを選んで下さい";
      break;
    case Reason::kNone:
    case Reason::kOther:
      // These reasons have no words of their own, so the system's text follows the device when
      // there is one.
      why = errorText.empty() ? device : device + ": " + errorText;
      break;
  }
  const std::string status = lead + "(" + why + ")";
  // When there is no advice, the log text is the same as the status text.
  return {status, advice.empty() ? status : status + " " + advice};
}
