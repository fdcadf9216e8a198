#include "timekeeping/second_processing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/text_format.h"
#include "common/time_arithmetic.h"
#include "link/receiver_second.h"
#include "timekeeping/trusted_clock_check.h"

LocalTimeRecord ReceiverStamp(const PpsTimingRecord& r) {
  LocalTimeRecord t;
  t.Hour = static_cast<uint16_t>(r.LocalHour);
  t.Minute = static_cast<uint16_t>(r.Minute);
  t.Second = static_cast<uint16_t>(r.Second);
  return t;
}

namespace {

bool StartsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

void LogAtReceiverTime(const PpsTimingRecord& r, LogSink& log, const std::string& message) {
  log.LogLine(Stamped(r.LocalHour, r.Minute, r.Second, message));
}

// "同期" while connected: the clock is set to the receiver's second plus the
// sync adjustment, only while reception is normal and the date can be true.
// With 1PPS the second is the last edge's, advanced by the counter time since
// that edge; without it the second placed before its burst's arrival by the
// sentence delay.
void SetPcClockFromReceiver(const ReceiverTimeState& st, const TimeKeepingLinks& links) {
  const PpsTimingRecord& r = st.pps;
  if (!r.ReceptionOk() || r.DateRefused) {
    // Shown until the status changes, and kept in the log.
    links.reports.ShowStatus("時刻校正不能");
    LogAtReceiverTime(r, links.reports, "時刻校正不能");
    return;
  }
  const double second = ReceiverSecondTime(r, links.clock);
  if (r.PpsSeen() && st.takenEdge.Taken() && st.takenEdge.Time() == second) {
    links.discipline.ManualStep(second, st.takenEdge.Count(), ClockSource::kPps, ReceiverStamp(r), true);
    return;
  }
  const BurstDelay::Estimate e = links.burstDelay.For(!links.cfg.NmeaMode);
  links.discipline.ManualStep(second - r.FixToSecond + e.delay, st.timing.SecondArrival.counter,
                              ClockSource::kSentences, ReceiverStamp(r), true);
}

// The first second after usable data began. Returns true when the second
// ends here.
bool HandleFixStart(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  SecondTiming& k = st.timing;
  PpsTimingRecord& r = st.pps;
  ReceiverReports& reports = links.reports;
  if (!k.FixStartPending) return false;
  // The status bar showed connection texts meanwhile: the next status is
  // written whatever it is.
  reports.ReceptionStateHidden();
  if (r.FixQuality < 2) {
    if (++k.StartCheckCount > 60) {
      reports.ShowStatus("正常に通信できません!!");
      k.FixStartPending = false;
      k.DataWait.Start();
    }
  } else {
    k.FixStartPending = false;
    r.MarkReceptionOk();
    RestartIntervalStatistics(r);
    const uint32_t frequency = links.counterScale.CounterFrequency();
    if (frequency != 0) {
      r.IntervalMin = static_cast<uint32_t>(frequency * 0.98);
      r.IntervalMax = static_cast<uint32_t>(frequency * 1.02);
      r.IntervalStatsLimit = static_cast<uint32_t>(frequency * 1.1);
    } else {
      r.IntervalMin = 980;
      r.IntervalMax = 1020;
      r.IntervalStatsLimit = 1100;
    }
    st.position = PositionStats{};
    st.rx.DatumText.clear();
    k.FixStarted = true;
    reports.ReceptionBegan(r.PpsSeen());
    if (!links.cfg.NmeaMode) {
      // With binary frames the delay starts at 3 ticks.
      LearnDelay(st, reports, 3);
    }
    LogAtReceiverTime(r, reports, StrPrintf("接続開始(Performance Frequency : %u)", frequency));
  }
  k.SecondPending = false;
  return true;
}

// Times and the PC error (and the correction) when no 1PPS is used: the
// fix the time sentence labelled (its fraction included) is placed the
// sentence delay before the first byte of its cycle, and the PC clock read
// at that arrival is measured against it.
void ShowTimeAndError(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  const PpsTimingRecord& r = st.pps;
  ReceiverReports& reports = links.reports;
  if (r.FixQuality < 2) {
    reports.ShowPcError("??");
    return;
  }
  // With 1PPS the edges measure; edges refused for disagreeing with the
  // sentences, for drifting from them or for falling outside the interval
  // window leave it to the sentences.
  if (r.PpsSeen() && !st.pulses.SentencesMeasure()) return;
  reports.ShowTimes(Hms(r.LocalHour, r.Minute, r.Second), Hms(r.UtcHour, r.Minute, r.Second));

  const BurstDelay::Estimate e = links.burstDelay.For(!links.cfg.NmeaMode);
  const CounterCapture& arrival = st.timing.SecondArrival;
  ClockMeasurement m;
  m.source = ClockSource::kSentences;
  // The fix the sentence labelled, plus its burst's delay after the fix.
  m.reference = ReceiverSecondTime(r, links.clock) - r.FixToSecond + e.delay;
  m.pc = LocalTimeToNtpSeconds(arrival.pcLocal, r.TimeZone);
  m.pcFine = arrival.pcNtp;
  m.count = arrival.counter;
  m.uncertainty = e.spread;
  m.second = r.Second;
  // Only a receiver that has UTC time, read in this second, measures.
  m.usable = r.FixQuality == 3 && r.TimeRead && !r.DateRefused && !r.LeapSecond;
  m.stamp = ReceiverStamp(r);
  CheckAgainstTrustedClock(st.labels, links, m, true);
  links.discipline.Measure(m);
  if (r.Second % 5 == 0) reports.ShowPcError(StrPrintf("%+lld", static_cast<long long>(m.ErrorMs() / 10)));
}

// The status text, with the beep for unstable reception.
std::string StatusTextAndBeep(const PpsTimingRecord& r, const Settings& settings, bool nmea,
                              ReceiverReports& reports) {
  static const char* const kTexts[3] = {"メッセージなし", "測位不能", "UTC非同期"};
  const bool beepOnTrouble = settings.BeepCond == 2;
  std::string text;
  if (r.FixQuality >= 0 && r.FixQuality < 3) {
    text = kTexts[r.FixQuality];
    if (beepOnTrouble) reports.Beep();
  } else {
    text = nmea ? "受信中(NMEA)" : "受信中(ﾊﾞｲﾅﾘ)";
  }
  if (r.DelayOutOfRange) {
    text = "受信タイミングエラー";
    if (beepOnTrouble && r.FixQuality == 3) reports.Beep();
  }
  reports.ShowReceptionState(text);
  return text;
}

// The reception state, logged once per change.
void UpdateReceptionState(PpsTimingRecord& r, LogSink& log, const std::string& statusText) {
  if (r.DelayOutOfRange || r.FixQuality < 3) {
    if (r.ReceptionOk()) log.LogWithPcTime(statusText);
    r.MarkReceptionLost();
  } else {
    if (!r.ReceptionOk()) log.LogWithPcTime("正常受信に復帰");
    r.MarkReceptionOk();
  }
}

struct Coordinate {
  bool ok = false;
  double value = 0;
  char hemisphere = ' ';
};

// "3540.5N" -> 3540.5 and 'N'. Empty or malformed text is not a coordinate,
// nor is a value no position can have (degrees x 100 + minutes stays below
// 18060), so a garbled number never reaches the integer conversions.
Coordinate ReadCoordinate(const std::string& text) {
  Coordinate c;
  if (text.size() < 2) return c;
  c.hemisphere = text.back();
  char* end = nullptr;
  const std::string number = text.substr(0, text.size() - 1);
  c.value = std::strtod(number.c_str(), &end);
  c.ok = end != number.c_str() && std::isfinite(c.value) && std::fabs(c.value) < 1e6;
  return c;
}

// "%3dﾟ%02d'%04.1lf\"%c": degrees, minutes, seconds, hemisphere.
std::string PositionText(double x, char hemisphere) {
  const auto k = static_cast<long long>(x);
  return StrPrintf("%3lldﾟ%02lld'%04.1lf\"%c", k / 100, k % 100, (x - static_cast<double>(k)) * 60.0,
                   hemisphere);
}

void AddSample(double x, uint32_t n, double& mean, double& m2) {
  const double d = x - mean;
  mean += d / n;
  m2 += (n - 1) * d * d / n;
}

double Spread(double m2, uint32_t n) { return n > 1 ? std::sqrt(m2 / (n - 1)) * 60.0 : 0.0; }

// The position, its statistics and the statistics row.
void ShowPosition(ReceiverTimeState& st, ReceiverReports& reports) {
  const ReceiverState& rx = st.rx;
  if (st.pps.FixQuality < 2) {
    reports.ShowPosition(rx.LatitudeText, rx.LongitudeText);
    return;
  }
  const Coordinate lat = ReadCoordinate(rx.LatitudeText);
  const Coordinate lon = ReadCoordinate(rx.LongitudeText);
  reports.ShowPosition(lat.ok ? PositionText(lat.value, lat.hemisphere) : rx.LatitudeText,
                       lon.ok ? PositionText(lon.value, lon.hemisphere) : rx.LongitudeText);
  // A position without both coordinates gives no statistics sample.
  if (!lat.ok || !lon.ok) return;

  PositionStats& p = st.position;
  p.PositionCount += 1;
  AddSample(lat.value, p.PositionCount, p.LatitudeMean, p.LatitudeM2);
  AddSample(lon.value, p.PositionCount, p.LongitudeMean, p.LongitudeM2);

  const PpsTimingRecord& r = st.pps;
  std::string row = Hms(r.LocalHour, r.Minute, r.Second) + "  ";
  row += PositionText(p.LongitudeMean, lon.hemisphere) + "(";
  row += StrPrintf("±%.1lf\") ", Spread(p.LongitudeM2, p.PositionCount));
  row += PositionText(p.LatitudeMean, lat.hemisphere) + "(";
  row += StrPrintf("±%.1lf\") ", Spread(p.LatitudeM2, p.PositionCount));
  row += StrPrintf("ｻﾝﾌﾟﾙ:%u", p.PositionCount);
  reports.PositionRow(row);
}

// `delaySetting`: the ticks from the time sentence to the second without
// 1PPS, as set now (`dSSS`).
void EndSecond(ReceiverTimeState& st, int delaySetting) {
  ReceiverState& rx = st.rx;
  st.timing.SecondPending = false;
  st.pps.ReceiverDateKnown = false;
  rx.FixSentenceSeen = rx.CycleFix = rx.CycleFixFromBase = false;
  rx.TpsSeen = rx.Bin1000Seen = rx.Bin1108Seen = false;
  rx.StatusText.clear();
  rx.SatelliteText.clear();
  rx.AntennaText.clear();
  rx.GeoidText.clear();
  st.timing.SentenceCount = 0;
  st.timing.DelayTicks = delaySetting;
}

// The counter is calibrated against the 1PPS every 500 intervals, never
// against a pulse refused for drifting from the sentences.
void RecalibrateInterval(PpsTimingRecord& r, bool pulseLocked, CounterScale& counterScale,
                         const Settings& settings, LogSink& log) {
  if (!(pulseLocked && r.PpsSeen() && r.TimeValid() && r.Intervals.Count() >= 500)) return;
  const double s = r.Intervals.Deviation();
  if (counterScale.CounterFrequency() != 0) {
    r.IntervalMin = TruncateToU32(r.Intervals.Mean() - (s + 0.5) * 2);
    r.IntervalMax = TruncateToU32(r.Intervals.Mean() + (s + 0.5) * 2);
    // With the frequency loop every good edge counts: a window from the
    // median and the median deviation, with a floor, takes the wake-up's
    // scatter whole while a false edge stays far outside.
    IntervalBounds robust;
    if (settings.FreqAdjust == 1 &&
        RobustIntervalBounds(r.Recent, counterScale.CounterFrequency(), robust)) {
      r.IntervalMin = robust.min;
      r.IntervalMax = robust.max;
    }
    r.IntervalStatsLimit = TruncateToU32(r.Intervals.Mean() * 1.1);
    const uint32_t frequency = TruncateToU32(r.Intervals.Mean());
    if (frequency != 0) counterScale.Calibrate(frequency);
  }
  LogAtReceiverTime(r, log, StrPrintf("1PPS interval : %7u ±%3u", TruncateToU32(r.Intervals.Mean()),
                                  TruncateToU32(s + 0.5)));
  RestartIntervalStatistics(r);
}

}  // namespace

void RestartIntervalStatistics(PpsTimingRecord& r) {
  r.Intervals.Clear();
  r.Recent.Clear();
  r.TimeReady = false;
}

double ReceiverSecondTime(const PpsTimingRecord& pps, PcClock& clock) {
  return ReceiverSecondNtp(pps, LocalTimeToNtpSeconds(clock.GetLocalTime(), pps.TimeZone));
}

void UpdateFixQuality(PpsTimingRecord& pps, const ReceiverState& rx, bool nmea,
                      const ReceiverKindTraits& kind) {
  int quality = 0;
  if (nmea) {
    if (rx.FixSentenceSeen) {
      if (rx.CycleFix) {
        quality = 3;
        if (kind.fixNeedsPpsStatus && !(rx.TpsSeen && StartsWith(rx.TpsStatusText, '3'))) {
          quality = 2;
        }
      } else {
        quality = 1;
      }
    }
  } else if (!rx.Bin1000Seen) {
    quality = 0;
  } else if (rx.Bin1108Seen) {
    quality = StartsWith(rx.TimeMarkStatusText, '1') ? 3 : 2;
  } else {
    quality = StartsWith(rx.StatusText, '1') ? 2 : 1;
  }
  pps.FixQuality = quality;
}

void ProcessSecond(ReceiverTimeState& st, const TimeKeepingLinks& links) {
  st.timing.TicksSinceSecond = 0;
  st.timing.StallReported = false;
  // No setting during a leap second: a "同期" then waits for the next one.
  if (links.clockSetPending && !st.pps.LeapSecond) {
    SetPcClockFromReceiver(st, links);
    links.clockSetPending = false;
  }
  UpdateFixQuality(st.pps, st.rx, links.cfg.NmeaMode, TraitsOf(links.settings.Receiver));
  if (HandleFixStart(st, links)) return;
  ShowTimeAndError(st, links);
  const std::string status = StatusTextAndBeep(st.pps, links.settings, links.cfg.NmeaMode, links.reports);
  UpdateReceptionState(st.pps, links.reports, status);

  links.reports.ShowSecond(st.rx, st.timing.SentenceCount);
  ShowPosition(st, links.reports);
  EndSecond(st, links.settings.dSSS);
  RecalibrateInterval(st.pps, !st.pulses.Lock.Refused(), links.counterScale, links.settings,
                      links.reports);
  links.reports.SecondEnded(st.pps.Minute, st.pps.Second);
}

void LearnDelay(ReceiverTimeState& st, ReceiverReports& reports, int ticks) {
  st.LearnedDelayTicks = ticks;
  st.timing.DelayTicks = ticks;
  reports.DelayLearned(ticks);
}
