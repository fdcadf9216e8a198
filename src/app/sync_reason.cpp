/*
 * Works out the first reason the PC clock is off its source, as a code and words, by running a
 * fixed order of checks. WhyNotSynchronised returns nothing while the discipline reports
 * onReference. Otherwise it asks the receiver session, or else the network session, and falls back
 * to "offline" when there is neither. Each per-session function returns at its first match, so an
 * earlier check hides every later one.
 */
#include "app/sync_reason.h"

#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "common/text_format.h"
#include "timekeeping/second_convention.h"

namespace {

// A failed setting is blamed on a missing right when the clock reports having none, and otherwise
// on the system.
NotSynchronised SettingRefused(const App& app) {
  if (app.platform.clock.HasSettingRight() == false) {
    return {"no_right", "no right to set the clock (CAP_SYS_TIME)"};
  }
  return {"setting_failed", "the system refused to set the clock"};
}

std::optional<NotSynchronised> ReceiverReason(const App& app, const ReceiverSession& session) {
  const ReceiverTimeState& time = session.time;
  const PpsTimingRecord& r = time.pps;
  const SecondTiming& k = time.timing;
  const LabelReading& labels = time.labels;
  const ClockState& state = app.discipline.State();
  if (session.portLost) return NotSynchronised{"port_lost", "the receiver's port was lost"};
  // Silence counts only while the data wait runs and no text byte has come. Once bytes arrive, a
  // running wait is reported as "starting" further on.
  if (k.DataWait.Running() && time.text.ReceivedTextBytes == 0) {
    return NotSynchronised{"no_data", "nothing received from the receiver"};
  }
  if (k.StallReported) return NotSynchronised{"reception_stopped", "reception from the receiver stopped"};
  // Fix qualities 0 to 2 each stop here. Any higher value passes on to the timing checks.
  switch (r.FixQuality) {
    case 0: return NotSynchronised{"no_fix_sentences", "no fix sentences from the receiver"};
    case 1: return NotSynchronised{"no_fix", "no fix (the receiver has no position)"};
    case 2: return NotSynchronised{"no_utc", "a fix without UTC time (the receiver's time is not ready)"};
    default: break;
  }
  if (k.DataWait.Running() || k.FixStartPending) {
    return NotSynchronised{"starting", "reception is starting"};
  }
  if (r.DelayOutOfRange) {
    return NotSynchronised{"timing_error", "the sentences come at the wrong part of the second (受信タイミングエラー)"};
  }
  if (r.DateRefused) {
    return NotSynchronised{"date_refused", "the receiver's date cannot be true: its time is refused as a source"};
  }
  if (labels.SecondCorrectionTold) {
    return NotSynchronised{"second_correction",
                           StrPrintf("wrong second correction (%+d fits the clock)", labels.SecondCorrectionFits)};
  }
  if (labels.NewerReceiverTold && !labels.LearnedSecondCorrection) {
    return NotSynchronised{"wrong_kind",
                           "the receiver is not of the kind set: its time is checked, never set"};
  }
  if (app.discipline.WrongTimeRefused()) {
    return NotSynchronised{"wrong_time",
                           "the receiver's time is an hour or more off: taken as a wrong time, never set"};
  }
  // Measured against a clock known to be right (the system keeps it, or
  // this connection set it), a whole-second disagreement is the receiver's.
  const bool trusted = app.platform.clock.SystemSynchronisedWithin().has_value() || state.referenceTime > 0;
  // A trusted clock is one the system keeps synchronised, or one this connection has set
  // (referenceTime above 0). Only then is a whole-second offset put down to the receiver, and the
  // figure shown is the offset negated.
  if (trusted && SecondConvention::WholeSeconds(state.offset) != 0) {
    return NotSynchronised{"refused_source",
                           StrPrintf("the receiver's time is %+.3f s off a clock known to be right: "
                                     "its second is not trusted (second correction?)",
                                     -state.offset)};
  }
  // Any AutoAdjust value other than 1 counts as off.
  if (app.settings.AutoAdjust != 1) {
    return NotSynchronised{"auto_adjust_off", "automatic setting is off (AutoAdjust=0)"};
  }
  if (app.discipline.LastSettingFailed()) return SettingRefused(app);
  // This check comes after the setting checks, so a failed setting is reported first even when the
  // system keeps the clock.
  if (app.platform.clock.SystemSynchronisedWithin() && !r.PpsSeen()) {
    return NotSynchronised{"system_keeps_clock",
                           StrPrintf("the system's time service keeps the clock; the sentences only "
                                     "check it (offset %+.3f s)", state.offset)};
  }
  // No source and an offset of exactly 0 means there has been no check yet. Any other state falls
  // through to "stepping".
  if (state.source == ClockSource::kNone && state.offset == 0) {
    return NotSynchronised{"waiting", "waiting for the first check of the clock (every 5 seconds)"};
  }
  return NotSynchronised{"stepping",
                         StrPrintf("offset %+.3f s: the clock is set at the next 10-second mark", state.offset)};
}

std::optional<NotSynchronised> NetworkReason(const App& app, const NetworkSession& session) {
  const std::string& server = app.settings.ServerIpAddr;
  // Refusals and holds are checked before the session's state, so they are reported even before
  // the handshake completes.
  if (app.client.Denied()) {
    return NotSynchronised{"server_denied", "the server " + server + " refused to serve (DENY or RSTR)"};
  }
  if (app.client.Held()) {
    return NotSynchronised{"server_rate", "the server " + server + " asked to wait (RATE)"};
  }
  if (!session.Opened()) {
    return NotSynchronised{"handshake", "waiting for the server " + server + " to answer the handshake"};
  }
  if (app.client.LastRequestUnanswered()) {
    return NotSynchronised{"no_answer", "no answer from the server " + server};
  }
  // Answer outcomes other than the three listed pass on to the interval check.
  if (const auto answer = app.client.LastAnswer()) {
    switch (*answer) {
      case SntpClient::ReplyOutcome::kRejected:
        return NotSynchronised{"answer_refused",
                               "the last answer of the server " + server + " was not taken (see the log)"};
      case SntpClient::ReplyOutcome::kRefused:
        return NotSynchronised{"wrong_time", "the server's time is an hour or more off: never set"};
      case SntpClient::ReplyOutcome::kNotSet:
        return SettingRefused(app);
      default:
        break;
    }
  }
  // NtpIntv 0 means the server is not asked on a schedule. While a reply is still awaited, the
  // reason stays "waiting".
  if (app.settings.NtpIntv == 0 && !app.client.SntpReplyAwaited()) {
    return NotSynchronised{"by_hand", "the server is asked only by hand (NtpIntv=0)"};
  }
  return NotSynchronised{"waiting", "waiting for an answer from the server " + server};
}

}  // namespace

std::optional<NotSynchronised> WhyNotSynchronised(const App& app) {
  if (app.discipline.State().onReference) return std::nullopt;
  if (const ReceiverSession* session = app.Receiver()) return ReceiverReason(app, *session);
  if (const NetworkSession* session = app.Network()) return NetworkReason(app, *session);
  return NotSynchronised{"offline", "not connected to a receiver or a time server"};
}
