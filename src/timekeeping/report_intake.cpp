#include "timekeeping/report_intake.h"

#include <string>

#include "timekeeping/sentence_decoders.h"
#include "timekeeping/sentence_fields.h"
#include "timekeeping/sentence_time.h"
#include "timekeeping/time_keeper.h"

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

void ShowDatum(TimeKeeper& tk, std::string_view label) {
  CopyText(tk.rx.DatumText, label, kDatum);
  tk.view.LabelMapDatum = tk.rx.DatumText;
}

// The texts of a fix sentence of the second, as the main window shows them.
void TakeTexts(TimeKeeper& tk, const SentenceReport& r) {
  ReceiverState& rx = tk.rx;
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
void TakeDate(TimeKeeper& tk, const SentenceReport& r) {
  if (!r.hasDate) return;
  const int timeOfDay =
      r.hasTime ? CorrectedTimeOfDay(tk, r.hour, r.minute, r.second) : HeldTimeOfDay(tk.pps);
  TakeReceiverDate(tk, r.year, r.month, r.day, timeOfDay);
}

double LabelOf(const SentenceReport& r) {
  return r.hour * 3600.0 + r.minute * 60.0 + r.second + r.fraction;
}

// Whether a fix sentence is of the kind the setting `BaseMesg` names: its
// status decides the second's fix when it comes.
bool OfBaseKind(const TimeKeeper& tk, Kind kind) {
  return kind == (tk.settings.BaseMesg == 1 ? Kind::kRmc : Kind::kGga);
}

// Another fix sentence of the second: its status counts as the base
// kind's says, or with all the others.
void JoinSecond(TimeKeeper& tk, const SentenceReport& r) {
  ReceiverState& rx = tk.rx;
  rx.FixSentenceSeen = true;
  if (OfBaseKind(tk, r.kind)) {
    rx.CycleFix = r.fix;
    rx.CycleFixFromBase = true;
  } else if (!rx.CycleFixFromBase) {
    rx.CycleFix = rx.CycleFix && r.fix;
  }
  TakeReading(tk, {.timeRead = r.hasTime, .fix = rx.CycleFix});
  if (!rx.CycleFix) tk.pps.TimeValid = false;
}

// The fix sentence that starts a second: its time (with its fraction) is
// the second's, and its cycle's first byte marks it.
void StartSecond(TimeKeeper& tk, const SentenceReport& r) {
  ReceiverState& rx = tk.rx;
  tk.timing.StarterKind = static_cast<int>(r.kind);
  if (r.hasTime) ReadTimeOfDay(tk, r.hour, r.minute, r.second, r.fraction);
  rx.FixSentenceSeen = true;
  rx.CycleFix = r.fix;
  rx.CycleFixFromBase = OfBaseKind(tk, r.kind);
  TakeReading(tk, {.timeRead = r.hasTime, .fix = r.fix, .base = true, .arms = true});
  if (!r.fix) tk.pps.TimeValid = false;
  if (r.hasTime) {
    tk.timing.SecondArrival = tk.cycles.CycleArrival(LabelOf(r), tk.LineArrival, tk.LinePosition, tk.LineBurst,
                                                     tk.counterScale);
  }
}

// A receiver that sends another talker, GNS, fractional labels or several
// fixes a second is newer than a kind of older GPS receivers expects (its
// table entry), and that kind's second correction reads it wrong: its time
// is not stepped on (see CheckAgainstTrustedClock), and the user is told
// once which kind to choose.
void NoteNewerReceiver(TimeKeeper& tk, const SentenceReport& r) {
  if (!tk.Kind().olderGpsOnly || tk.NewerReceiverTold) return;
  if (r.talker == "GP" && r.kind != Kind::kGns && r.fraction == 0 && !tk.cycles.MultiRate()) return;
  tk.NewerReceiverTold = true;
  const std::string text = "設定した種類より新しい受信機のようです。受信機の種類を「その他」にしてください";
  tk.status.ShowStatus(text);
  tk.log.LogWithPcTime(text);
}

// GGA, RMC, GNS.
void TakeFixSentence(TimeKeeper& tk, const SentenceReport& r) {
  if (!r.hasTime) {
    // Without a time (no fix yet), the kind that started the last second
    // starts one, so that the state is still shown each second.
    if (static_cast<int>(r.kind) == tk.timing.StarterKind) {
      StartSecond(tk, r);
    } else {
      JoinSecond(tk, r);
    }
    TakeTexts(tk, r);
    TakeDate(tk, r);
    return;
  }
  const double label = LabelOf(r);
  NoteNewerReceiver(tk, r);
  tk.cycles.NoteLabel(label, tk.LineArrival, tk.LinePosition);
  switch (tk.cycles.TakeFixLabel(label)) {
    case LabelCycles::Verdict::kOther:
      return;  // another fix of a faster output: not this second's
    case LabelCycles::Verdict::kStarts:
      StartSecond(tk, r);
      break;
    case LabelCycles::Verdict::kSameCycle:
      JoinSecond(tk, r);
      break;
  }
  TakeTexts(tk, r);
  TakeDate(tk, r);
}

void TakeBin1000(TimeKeeper& tk, const SentenceReport& r) {
  ReceiverState& rx = tk.rx;
  Copy(rx.StatusText, r.status);
  Copy(rx.SatelliteText, r.satellites);
  Copy(rx.LatitudeText, r.latitude);
  Copy(rx.LongitudeText, r.longitude);
  Copy(rx.AntennaText, r.antenna);
  Copy(rx.GeoidText, r.geoid);
  if (r.binaryDatum && tk.Kind().binaryDatumCode) {
    if (*r.binaryDatum == "0") {
      ShowDatum(tk, "WGS-84系");
    } else if (*r.binaryDatum == "178") {
      ShowDatum(tk, "日本測地系");
    } else {
      ShowDatum(tk, "測地系:" + std::string(*r.binaryDatum));
    }
  }
  TakeDate(tk, r);
  rx.Bin1000Seen = true;
  TakeReading(tk, {.arms = true});
}

void TakeBin1108(TimeKeeper& tk, const SentenceReport& r) {
  Copy(tk.rx.TimeMarkStatusText, r.ppsStatus);
  if (r.hasTime) ReadTimeOfDay(tk, r.hour, r.minute, r.second);
  TakeReading(tk, {.timeRead = r.hasTime, .fix = r.fix, .base = true, .ownStatus = true});
  ApplyMidnightDateStep(tk);
  tk.rx.Bin1108Seen = true;
}

void TakeSsd(TimeKeeper& tk, const SentenceReport& r) {
  if (!r.datumName) return;
  const std::string_view key = r.datumName->substr(0, 4);
  if (key == "G001") {
    ShowDatum(tk, "WGS-84系");
  } else if (key == "G003") {
    ShowDatum(tk, "日本測地系");
  } else {
    ShowDatum(tk, "測地系:" + std::string(r.datumName->substr(1, 3)));
  }
  if (r.hasDatumCode) tk.cfg.ReceiverDatumCode = r.datumCode;
}

}  // namespace

void TakeReport(TimeKeeper& tk, const SentenceReport& r) {
  switch (r.kind) {
    case Kind::kGga:
    case Kind::kRmc:
    case Kind::kGns:
      TakeFixSentence(tk, r);
      return;
    case Kind::kZda:
    case Kind::kGll:
      // Never the second's time: only where its cycle began, and a date.
      if (r.hasTime) tk.cycles.NoteLabel(LabelOf(r), tk.LineArrival, tk.LinePosition);
      TakeDate(tk, r);
      return;
    case Kind::kTps:
      Copy(tk.rx.TpsStatusText, r.ppsStatus);
      TakeReading(tk, {.fix = r.fix, .ownStatus = true, .armsAnyKind = true});
      tk.rx.TpsSeen = true;
      return;
    case Kind::kSsd:
      TakeSsd(tk, r);
      return;
    case Kind::kGrmm:
      if (r.datumName) ShowDatum(tk, *r.datumName);
      return;
    case Kind::kBin1000:
      TakeBin1000(tk, r);
      return;
    case Kind::kBin1108:
      TakeBin1108(tk, r);
      return;
  }
}

void TakeSentence(TimeKeeper& tk, std::string_view name, std::string_view body) {
  if (const std::optional<SentenceReport> report = DecodeSentence(name, body)) TakeReport(tk, *report);
}
