/*
 * Makes the stamp of "報時". ReportTime picks the time and its precision from the connection state
 * and the time source, and TimeReportStamp writes it, with "x" for each digit the source cannot
 * give. The stamp then goes to the clipboard and into the log.
 */
#include "app/time_report.h"

#include "app/app.h"
#include "common/text_format.h"
#include "common/time_arithmetic.h"

std::string TimeReportStamp(const LocalTimeRecord& t, ReportPrecision precision) {
  const std::string head =
      StrPrintf("%d%02d%02d%02d%02d%02d_", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  switch (precision) {
    case ReportPrecision::kMilliseconds: return head + StrPrintf("%03d", t.Milliseconds);
    // Tenths: 789 ms gives 789 / 100 = 7, so the stamp ends "_7xx".
    case ReportPrecision::kTenths: return head + StrPrintf("%1dxx", t.Milliseconds / 100);
    case ReportPrecision::kSeconds: break;
  }
  return head + "xxx";
}

void ReportTime(App& app) {
  LocalTimeRecord t;
  ReportPrecision precision = ReportPrecision::kSeconds;
  if (!app.Connected()) {
    t = app.platform.clock.GetLocalTime();
  } else if (app.ServiceSource() == TimeSource::kReceiverPps) {
    const ServiceInstant now = PpsNow({app.servedReference, app.counterScale, app.platform.clock});
    // SyncParm counts tenths of a second: a setting of 3 moves the 1PPS instant 0.3 s later before
    // it is turned into local time.
    t = NtpSecondsToLocalTime(now.ntpSeconds + app.settings.SyncParm * 0.1, app.settings.TimeZone);
    precision = ReportPrecision::kMilliseconds;
  } else {
    t = app.platform.clock.GetLocalTime();
    precision = ReportPrecision::kTenths;
  }
  const std::string stamp = TimeReportStamp(t, precision);
  app.platform.clipboard.SetText(stamp);
  app.LogLine(Stamped(t.Hour, t.Minute, t.Second, "報時要求 - " + stamp));
}
