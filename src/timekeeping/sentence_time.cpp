#include "timekeeping/sentence_time.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "common/text_format.h"
#include "common/time_arithmetic.h"

namespace {

// Garbled fields may hold any int; the carries must not overflow.
void Add(int32_t& value, int64_t delta) {
  int64_t sum = static_cast<int64_t>(value) + delta;
  if (sum > INT32_MAX) sum = INT32_MAX;
  if (sum < INT32_MIN) sum = INT32_MIN;
  value = static_cast<int32_t>(sum);
}

constexpr double kDay = 86400;

// A label in the last minute of a UTC day, or in the first minute of one.
bool InLastMinute(const PpsTimingRecord& p) { return p.UtcHour == 23 && p.Minute == 59; }
bool InFirstMinute(const PpsTimingRecord& p) { return p.UtcHour == 0 && p.Minute == 0; }

// The leap second at the UTC midnight nearest the PC's time, as the
// system's list tells it (nullopt: it does not).
std::optional<int> LeapAtNearestMidnight(const PpsTimingRecord& p, const TimeKeepingLinks& links,
                                         double& midnight) {
  const double pcNow = LocalTimeToNtpSeconds(links.clock.GetLocalTime(), p.TimeZone);
  midnight = std::round(pcNow / kDay) * kDay;
  return links.leaps.AtEndOfDay(midnight - 1);
}

// Leap seconds come only at the end of a month.
bool EndsAMonth(double midnight) { return NtpSecondsToLocalTime(midnight, 0).Day == 1; }

}  // namespace

int HeldTimeOfDay(const PpsTimingRecord& p) {
  const int64_t t = int64_t{p.UtcHour} * 3600 + int64_t{p.Minute} * 60 + p.Second;
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int>(t);
}

int ApplySecondCorrection(PpsTimingRecord& p, const LabelReading& labels, const TimeKeepingLinks& links,
                          bool leapRead) {
  const int correction = SecondCorrection(labels, links.settings);
  const bool nmea = links.cfg.NmeaMode;
  const bool shifted = nmea && correction != 0;
  // A label that the correction moves across a midnight counts the seconds
  // of that day's last minute: 61 with a leap second inserted, 59 with one
  // deleted. A label of 60 shows an inserted one; otherwise the system's
  // list tells. When it cannot, a midnight that ends a month may have one,
  // and the second such a label names may be a second off.
  const bool lastMinute = InLastMinute(p);
  const bool firstMinute = InFirstMinute(p);
  int leap = lastMinute && leapRead ? 1 : 0;
  bool maybeOff = false;
  if (shifted && !leapRead && (lastMinute || firstMinute)) {
    double midnight = 0;
    const std::optional<int> known = LeapAtNearestMidnight(p, links, midnight);
    const bool crosses = lastMinute ? p.Second + correction >= 59 : p.Second + correction < 0;
    if (known) {
      leap = *known;
    } else if (crosses && EndsAMonth(midnight)) {
      maybeOff = true;
    }
  }
  const int lastMinuteLength = 60 + leap;
  if (nmea) Add(p.Second, correction);
  int dayCarry = 0;
  // Each carry is applied once, one unit after the other.
  const int length = lastMinute ? lastMinuteLength : 60;
  if (p.Second >= length) {
    Add(p.Second, -length);
    Add(p.Minute, 1);
  }
  if (p.Minute >= 60) {
    Add(p.Minute, -60);
    Add(p.UtcHour, 1);
  }
  if (p.UtcHour >= 24) {
    Add(p.UtcHour, -24);
    dayCarry = 1;
  }
  if (p.Second < 0) {
    Add(p.Second, firstMinute ? lastMinuteLength : 60);
    Add(p.Minute, -1);
  }
  if (p.Minute < 0) {
    Add(p.Minute, 60);
    Add(p.UtcHour, -1);
  }
  if (p.UtcHour < 0) {
    Add(p.UtcHour, 24);
    dayCarry = -1;
  }
  // The coming second is the leap second, a second that may be off by one
  // near one, or a 60 that is no leap second (garbled): not measured, not
  // served. The PC clock, which knows no leap second, is checked again at
  // once after it.
  p.LeapSecond = (InLastMinute(p) && p.Second == 60) || maybeOff || (leapRead && !lastMinute);
  p.LeapSecondLabelled = leapRead && InLastMinute(p) && p.Second == 60;
  if (leapRead || p.LeapSecond) {
    links.discipline.NoteLeapSecond();
    links.discipline.CheckAgainAtOnce();
  }
  p.LocalHour = p.UtcHour;
  Add(p.LocalHour, links.settings.TimeZone);
  if (p.LocalHour >= 24) {
    Add(p.LocalHour, -24);
  } else if (p.LocalHour < 0) {
    Add(p.LocalHour, 24);
  }
  return dayCarry;
}

int SecondCorrection(const LabelReading& labels, const Settings& settings) {
  if (labels.LearnedSecondCorrection && !settings.dSecChosen) return *labels.LearnedSecondCorrection;
  return settings.dSec;
}

int CorrectedTimeOfDay(const LabelReading& labels, const Settings& settings, bool nmea, int hour,
                       int minute, int second) {
  const int64_t t = int64_t{hour} * 3600 + int64_t{minute} * 60 + second +
                    (nmea ? SecondCorrection(labels, settings) : 0);
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int>(t);
}

int ReadTimeOfDay(PpsTimingRecord& p, const LabelReading& labels, const TimeKeepingLinks& links, int hour,
                  int minute, int second, double fraction) {
  p.UtcHour = hour;
  p.Minute = minute;
  p.Second = second;
  p.FixToSecond = 1.0 - fraction;
  const bool leapRead = second == 60;
  if (fraction > 0 && !leapRead &&
      fraction + links.burstDelay.For(!links.cfg.NmeaMode).delay >= 1.0) {
    Add(p.Second, 1);
    p.FixToSecond += 1.0;
  }
  const int dayCarry = ApplySecondCorrection(p, labels, links, leapRead);
  const int64_t t = int64_t{HeldTimeOfDay(p)} + int64_t{dayCarry} * 86400;
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int>(t);
}

void TakeReading(PpsTimingRecord& p, SecondTiming& k, const CounterCapture& arrival,
                 const ReceiverKindTraits& kind, const TimeReading& reading) {
  // A receiver that sends its time sentence several times a second (5 or
  // 10 Hz) names the same second again: the second is started once.
  const bool again = reading.base && reading.timeRead && k.SecondStarted &&
                     HeldTimeOfDay(p) == k.StartedTimeOfDay;
  if (reading.base && !again) {
    k.SecondStarted = reading.timeRead;
    // A second that may be a second off near a leap second may name the
    // same time as the right one after it.
    k.StartedTimeOfDay = p.LeapSecond ? INT_MIN : HeldTimeOfDay(p);
    k.SecondPending = true;
    k.PendingSecondTicks = 0;
    k.SecondStarts += 1;
    k.SecondArrival = arrival;
    // A second whose time sentence carried no readable time is not valid,
    // whatever a status says: its time would be the one held from before.
    p.TimeRead = reading.timeRead;
    if (!reading.timeRead) p.InvalidateTime();
  } else if (reading.timeRead) {
    p.TimeRead = true;
  }
  if (reading.fix && p.TimeRead && !p.DateRefused && (kind.timeSentenceArmsPps || reading.ownStatus)) {
    p.MarkTimeValid();
  }
  if (again) return;
  if (reading.armsAnyKind || (reading.arms && kind.timeSentenceArmsPps)) p.ArmPulse();
}

void ApplyMidnightDateStep(PpsTimingRecord& p) {
  if (p.UtcHour == 0 && p.Minute == 0 && p.Second < 2 &&
      ValidReceiverDate(p.UtcYear, p.UtcMonth, p.UtcDay)) {
    AddDays(p.UtcYear, p.UtcMonth, p.UtcDay, 1);
  }
  // The held date is the date of the time mark's own second.
  p.DateTimeOfDay = HeldTimeOfDay(p);
}

bool TakeReceiverDate(PpsTimingRecord& p, LabelReading& labels, LogSink& log, int year, int month,
                      int day, int timeOfDay) {
  const ReceiverDate date = TrueReceiverDate(year, month, day);
  if (!date.known) {
    p.ReceiverDateKnown = false;
    p.DateRefused = true;
    p.InvalidateTime();
    if (!labels.DateRefusedTold) {
      labels.DateRefusedTold = true;
      log.LogWithPcTime(StrPrintf(
          "受信機の日付 %04d/%02d/%02d は正しくありません。受信機の時刻を時刻源にしません", year,
          month, day));
    }
    return false;
  }
  if (date.rollovers > 0 && !labels.RolloverTold) {
    labels.RolloverTold = true;
    log.LogWithPcTime(StrPrintf(
        "受信機の日付 %04d/%02d/%02d をGPS週番号の周回(1024週)分進めて %04d/%02d/%02d とします",
        year, month, day, date.year, date.month, date.day));
  }
  if (p.DateRefused) labels.DateRefusedTold = false;
  p.DateRefused = false;
  p.UtcYear = date.year;
  p.UtcMonth = date.month;
  p.UtcDay = date.day;
  p.DateTimeOfDay = timeOfDay;
  p.ReceiverDateKnown = true;
  return true;
}
