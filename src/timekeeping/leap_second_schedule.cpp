/*
 * Keeps the current leap-second list for the schedule: Refresh reads and checks it at most once
 * per UTC day, AtEndOfDay answers from it, and Tell logs a reason for not using it only when that
 * reason differs from the last one logged.
 */
#include "timekeeping/leap_second_schedule.h"

#include <cmath>

#include "common/text_format.h"
#include "common/time_arithmetic.h"

namespace {
constexpr double kDay = 86400;
}  // namespace

void LeapSecondSchedule::Refresh(double now) {
  const auto day = static_cast<int64_t>(std::floor(now / kDay));
  // Same day as the last read: nothing is reread, whatever that read's result.
  if (day == readDay_) return;
  readDay_ = day;
  // Cleared first, so a failed or expired read leaves no list in use.
  list_.reset();
  std::string fault;
  const std::optional<std::string> text = file_.Read(fault);
  std::optional<LeapSecondList> list;
  if (text) list = ParseLeapSecondList(*text, fault);
  if (!list) {
    Tell(StrPrintf("うるう秒の一覧 %s を使えません(%s)。うるう秒を予告しません",
                   file_.Location().c_str(), fault.c_str()));
    return;
  }
  if (now >= static_cast<double>(list->expires)) {
    const LocalTimeRecord expired = NtpSecondsToLocalTime(static_cast<double>(list->expires), 0);
    Tell(StrPrintf("うるう秒の一覧 %s は %04d/%02d/%02d に期限が切れています。うるう秒を予告しません",
                   file_.Location().c_str(), expired.Year, expired.Month, expired.Day));
    return;
  }
  list_ = std::move(list);
  // With the reason forgotten, a later failure is logged again even if it is the same reason.
  told_.clear();
}

std::optional<int> LeapSecondSchedule::AtEndOfDay(double ntp) const {
  if (!list_) return std::nullopt;
  const double endOfDay = (std::floor(ntp / kDay) + 1) * kDay;
  // A day ending after the expiry gives no answer, even if the list shows no change there.
  if (endOfDay > static_cast<double>(list_->expires)) return std::nullopt;
  return LeapAtEndOfDay(*list_, ntp);
}

void LeapSecondSchedule::Tell(const std::string& fault) {
  if (fault == told_) return;
  told_ = fault;
  log_.LogWithPcTime(fault);
}
