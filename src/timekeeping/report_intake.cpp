#include "timekeeping/report_intake.h"

#include <string>

#include "timekeeping/sentence_decoders.h"
#include "timekeeping/sentence_fields.h"
#include "timekeeping/sentence_time.h"

namespace {

using Kind = SentenceReport::Kind;
using Text = SentenceReport::Text;

constexpr size_t kText = ReceiverState::kTextMax;
constexpr size_t kDatum = ReceiverState::kDatumMax;

void Copy(std::string& target, const Text& t) {
  if (t) CopyText(target, *t, kText);
}

void Append(std::string& target, const Text& t) {
  if (t) AppendText(target, *t, kText);
}

void ShowDatum(ReceiverState& rx, ReceiverReports& reports, std::string_view label) {
  CopyText(rx.DatumText, label, kDatum);
  reports.ShowDatum(rx.DatumText);
}

// The texts of a fix sentence of the second, as the main window shows them.
void TakeTexts(ReceiverState& rx, const SentenceReport& r) {
  Copy(rx.LatitudeText, r.latitude);
  Append(rx.LatitudeText, r.latitudeHemisphere);
  Copy(rx.LongitudeText, r.longitude);
  Append(rx.LongitudeText, r.longitudeHemisphere);
  if (r.status) {
    Copy(rx.StatusText, r.status);
    if (r.kind == Kind::kRmc) {
      // The status letter becomes the fix digit that GGA would give.
      if (rx.StatusText.empty()) rx.StatusText = " ";
      rx.StatusText[0] = !r.status->empty() && r.status->front() == 'A' ? '1' : '0';
    }
  }
  Copy(rx.SatelliteText, r.satellites);
  Copy(rx.AntennaText, r.antenna);
  Append(rx.AntennaText, r.antennaUnit);
  Copy(rx.GeoidText, r.geoid);
  Append(rx.GeoidText, r.geoidUnit);
}

// A date, tied to the time of day its own sentence named.
void TakeDate(ReceiverTimeState& st, const Settings& settings, bool nmea, LogSink& log,
              const SentenceReport& r) {
  if (!r.hasDate) return;
  const int timeOfDay = r.hasTime ? CorrectedTimeOfDay(st.labels, settings, nmea, r.hour, r.minute, r.second)
                                  : HeldTimeOfDay(st.pps);
  TakeReceiverDate(st.pps, st.labels, log, r.year, r.month, r.day, timeOfDay);
}

void TakeDate(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  TakeDate(st, links.settings, links.cfg.NmeaMode, links.reports, r);
}

double LabelOf(const SentenceReport& r) {
  return r.hour * 3600.0 + r.minute * 60.0 + r.second + r.fraction;
}

// A reading of the sentence whose record is being dispatched.
void Read(ReceiverTimeState& st, const Settings& settings, const TimeReading& reading) {
  TakeReading(st.pps, st.timing, st.text.LineArrival, TraitsOf(settings.Receiver), reading);
}

// Whether a fix sentence is of the kind the setting `BaseMesg` names: its
// status decides the second's fix when it comes.
bool OfBaseKind(const Settings& settings, Kind kind) {
  return kind == (settings.BaseMesg == 1 ? Kind::kRmc : Kind::kGga);
}

// Another fix sentence of the second: its status counts as the base
// kind's says, or with all the others.
void JoinSecond(ReceiverTimeState& st, const Settings& settings, const SentenceReport& r) {
  ReceiverState& rx = st.rx;
  rx.FixSentenceSeen = true;
  if (OfBaseKind(settings, r.kind)) {
    rx.CycleFix = r.fix;
    rx.CycleFixFromBase = true;
  } else if (!rx.CycleFixFromBase) {
    rx.CycleFix = rx.CycleFix && r.fix;
  }
  Read(st, settings, {.timeRead = r.hasTime, .fix = rx.CycleFix});
  if (!rx.CycleFix) st.pps.InvalidateTime();
}

// The fix sentence that starts a second: its time (with its fraction) is
// the second's, and its cycle's first byte marks it.
void StartSecond(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  ReceiverState& rx = st.rx;
  st.timing.StarterKind = static_cast<int>(r.kind);
  if (r.hasTime) ReadTimeOfDay(st.pps, st.labels, links, r.hour, r.minute, r.second, r.fraction);
  rx.FixSentenceSeen = true;
  rx.CycleFix = r.fix;
  rx.CycleFixFromBase = OfBaseKind(links.settings, r.kind);
  Read(st, links.settings, {.timeRead = r.hasTime, .fix = r.fix, .base = true, .arms = true});
  if (!r.fix) st.pps.InvalidateTime();
  if (r.hasTime) {
    const TextIntake& text = st.text;
    st.timing.SecondArrival = st.labels.cycles.CycleArrival(LabelOf(r), text.LineArrival, text.LinePosition,
                                                            text.LineBurst, links.counterScale);
  }
}

// A receiver that sends another talker, GNS, fractional labels or several
// fixes a second is newer than a kind of older GPS receivers expects (its
// table entry), and that kind's second correction reads it wrong: its time
// is not stepped on (see CheckAgainstTrustedClock), and the user is told
// once which kind to choose.
void NoteNewerReceiver(LabelReading& labels, const Settings& settings, ReceiverReports& reports,
                       const SentenceReport& r) {
  if (!TraitsOf(settings.Receiver).olderGpsOnly || labels.NewerReceiverTold) return;
  if (r.talker == "GP" && r.kind != Kind::kGns && r.fraction == 0 && !labels.cycles.MultiRate()) return;
  labels.NewerReceiverTold = true;
  const std::string text = "設定した種類より新しい受信機のようです。受信機の種類を「その他」にしてください";
  reports.ShowStatus(text);
  reports.LogWithPcTime(text);
}

// GGA, RMC, GNS.
void TakeFixSentence(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  if (!r.hasTime) {
    // Without a time (no fix yet), the kind that started the last second
    // starts one, so that the state is still shown each second.
    if (static_cast<int>(r.kind) == st.timing.StarterKind) {
      StartSecond(st, links, r);
    } else {
      JoinSecond(st, links.settings, r);
    }
    TakeTexts(st.rx, r);
    TakeDate(st, links, r);
    return;
  }
  const double label = LabelOf(r);
  NoteNewerReceiver(st.labels, links.settings, links.reports, r);
  LabelCycles& cycles = st.labels.cycles;
  cycles.NoteLabel(label, st.text.LineArrival, st.text.LinePosition);
  switch (cycles.TakeFixLabel(label)) {
    case LabelCycles::Verdict::kOther:
      return;  // another fix of a faster output: not this second's
    case LabelCycles::Verdict::kStarts:
      StartSecond(st, links, r);
      break;
    case LabelCycles::Verdict::kSameCycle:
      JoinSecond(st, links.settings, r);
      break;
  }
  TakeTexts(st.rx, r);
  TakeDate(st, links, r);
}

void TakeBin1000(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  ReceiverState& rx = st.rx;
  Copy(rx.StatusText, r.status);
  Copy(rx.SatelliteText, r.satellites);
  Copy(rx.LatitudeText, r.latitude);
  Copy(rx.LongitudeText, r.longitude);
  Copy(rx.AntennaText, r.antenna);
  Copy(rx.GeoidText, r.geoid);
  if (r.binaryDatum && TraitsOf(links.settings.Receiver).binaryDatumCode) {
    if (*r.binaryDatum == "0") {
      ShowDatum(st.rx, links.reports, "WGS-84系");
    } else if (*r.binaryDatum == "178") {
      ShowDatum(st.rx, links.reports, "日本測地系");
    } else {
      ShowDatum(st.rx, links.reports, "測地系:" + std::string(*r.binaryDatum));
    }
  }
  TakeDate(st, links, r);
  rx.Bin1000Seen = true;
  Read(st, links.settings, {.arms = true});
}

void TakeBin1108(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  Copy(st.rx.TimeMarkStatusText, r.ppsStatus);
  if (r.hasTime) ReadTimeOfDay(st.pps, st.labels, links, r.hour, r.minute, r.second);
  Read(st, links.settings, {.timeRead = r.hasTime, .fix = r.fix, .base = true, .ownStatus = true});
  ApplyMidnightDateStep(st.pps);
  st.rx.Bin1108Seen = true;
}

void TakeSsd(ReceiverState& rx, ReceiverConfig& cfg, ReceiverReports& reports, const SentenceReport& r) {
  if (!r.datumName) return;
  const std::string_view key = r.datumName->substr(0, 4);
  if (key == "G001") {
    ShowDatum(rx, reports, "WGS-84系");
  } else if (key == "G003") {
    ShowDatum(rx, reports, "日本測地系");
  } else {
    ShowDatum(rx, reports, "測地系:" + std::string(r.datumName->substr(1, 3)));
  }
  if (r.hasDatumCode) cfg.ReceiverDatumCode = r.datumCode;
}

}  // namespace

void TakeReport(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& r) {
  switch (r.kind) {
    case Kind::kGga:
    case Kind::kRmc:
    case Kind::kGns:
      TakeFixSentence(st, links, r);
      return;
    case Kind::kZda:
    case Kind::kGll:
      // Never the second's time: only where its cycle began, and a date.
      if (r.hasTime) st.labels.cycles.NoteLabel(LabelOf(r), st.text.LineArrival, st.text.LinePosition);
      TakeDate(st, links, r);
      return;
    case Kind::kTps:
      Copy(st.rx.TpsStatusText, r.ppsStatus);
      Read(st, links.settings, {.fix = r.fix, .ownStatus = true, .armsAnyKind = true});
      st.rx.TpsSeen = true;
      return;
    case Kind::kSsd:
      TakeSsd(st.rx, links.cfg, links.reports, r);
      return;
    case Kind::kGrmm:
      if (r.datumName) ShowDatum(st.rx, links.reports, *r.datumName);
      return;
    case Kind::kBin1000:
      TakeBin1000(st, links, r);
      return;
    case Kind::kBin1108:
      TakeBin1108(st, links, r);
      return;
  }
}

void TakeSentence(ReceiverTimeState& st, const TimeKeepingLinks& links, std::string_view name,
                  std::string_view body) {
  if (const std::optional<SentenceReport> report = DecodeSentence(name, body)) TakeReport(st, links, *report);
}
