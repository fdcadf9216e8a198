#include "timekeeping/sentence_dispatcher.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "common/text_format.h"
#include "timekeeping/second_processing.h"
#include "link/sentence_buffer.h"
#include "timekeeping/report_intake.h"
#include "timekeeping/sentence_decoders.h"
#include "timekeeping/time_keeper.h"

namespace {

// The standard NMEA sentences whose kinds are learned, whatever their talker.
constexpr struct {
  std::string_view type;
  ReceiverConfig::Sentence kind;
} kKinds[] = {
    {"GGA", ReceiverConfig::kGga}, {"GSA", ReceiverConfig::kGsa}, {"RMC", ReceiverConfig::kRmc},
    {"GSV", ReceiverConfig::kGsv}, {"GLL", ReceiverConfig::kGll}, {"ZDA", ReceiverConfig::kZda},
    {"VTG", ReceiverConfig::kVtg},
};

// The sentence kind of "$ttXXX", or kSentenceKinds.
ReceiverConfig::Sentence NmeaKind(std::string_view name) {
  const std::string_view type = NmeaType(name);
  for (const auto& k : kKinds) {
    if (type == k.type) return k.kind;
  }
  return ReceiverConfig::kSentenceKinds;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool TestListShows(const TimeKeeper& tk, int mode) {
  const TestDialogModel& d = tk.testDialog;
  return d.TestDialogShown && d.DisplayOn && d.RadioGroupMode == mode;
}

// "=PPS": the 1PPS edge was taken; its delay after the time sentence is
// measured and the second is processed.
void HandlePpsMarker(TimeKeeper& tk) {
  SecondTiming& k = tk.timing;
  PpsTimingRecord& p = tk.pps;
  p.DelayOutOfRange = false;
  k.PpsMarkerSeen = true;
  k.SentenceCount -= 1;  // the marker is not a sentence
  if (tk.settings.BeepCond == 1) tk.beeper.Beep();
  // The edge must come 1 to 9 ticks after the time sentence.
  if (k.SentenceToPpsTicks == 0 || k.SentenceToPpsTicks > 9) {
    k.SentenceToPpsTicks = 0;
    p.DelayOutOfRange = true;
  }
  ProcessSecond(tk);

  tk.delaySetting = k.SentenceToPpsTicks - 1 > 0 ? k.SentenceToPpsTicks - 1 : 0;
  tk.view.EditdSS = StrPrintf("%+d", tk.delaySetting * 10 + 10);
  k.DelayTicks = tk.delaySetting;
  if (p.DelayOutOfRange) {
    tk.view.LabelPpsCtr.assign(1, '?');
  } else {
    tk.view.LabelPpsCtr.clear();
  }

  if (TestListShows(tk, 1)) {
    std::string row = StrPrintf("%02d:%02d:%02d  dCnt : %5u", p.LocalHour, p.Minute, p.Second,
                                p.EdgeInterval);
    if (p.IntervalCount >= 2) {
      const double spread = std::sqrt(p.IntervalM2 / (p.IntervalCount - 1)) + 0.5;
      row += StrPrintf(" (Avr. %7u ±%3u)", TruncateToU32(p.IntervalMean), TruncateToU32(spread));
    }
    tk.testDialog.AddRow(row);
  }

  p.TimeReady = p.TimeValid;
  p.TimeValid = false;
}

void Dispatch(TimeKeeper& tk, std::string_view name, std::string_view body) {
  const ReceiverConfig::Sentence kind = NmeaKind(name);
  if (kind != ReceiverConfig::kSentenceKinds && tk.cfg.LearnSentences) tk.cfg.SentenceEnabled[kind] = true;
  TakeSentence(tk, name, body);
}

}  // namespace

bool NmeaChecksumAcceptable(std::string_view sentence) {
  const size_t star = sentence.find('*', 1);
  if (star == std::string_view::npos || star + 2 >= sentence.size()) return true;
  const int high = HexDigit(sentence[star + 1]);
  const int low = HexDigit(sentence[star + 2]);
  if (high < 0 || low < 0) return true;  // no "*hh": taken as without a checksum
  // "$$" sentences sum from after both.
  const size_t first = sentence.size() > 1 && sentence[1] == '$' ? 2 : 1;
  uint8_t sum = 0;
  for (size_t i = first; i < star; ++i) sum ^= static_cast<uint8_t>(sentence[i]);
  return sum == high * 16 + low;
}

void ProcessReceivedText(TimeKeeper& tk, std::string_view text, std::span<const TextBurst> bursts) {
  size_t start = 0;
  size_t burst = 0;
  if (bursts.empty()) tk.NoteArrivalNow();
  while (start < text.size()) {
    for (; burst < bursts.size() && bursts[burst].offset <= start; ++burst) {
      tk.LineArrival = bursts[burst].start;
      tk.LineBurst = bursts[burst].burst;
    }
    const size_t next = RecordEnd(text, start);
    const std::string_view sentence = text.substr(start, next - start);
    tk.LinePosition = tk.ReceivedTextBytes;
    tk.ReceivedTextBytes += next - start;
    start = next;
    // A record without a comma is ignored alone, not even counted.
    const size_t comma = sentence.find(',');
    if (comma == std::string_view::npos) continue;
    const std::string_view name = sentence.substr(0, comma);
    const std::string_view body = sentence.substr(comma + 1);

    const char first = sentence[0];
    if (TestListShows(tk, 0)) tk.testDialog.AddRow(std::string(sentence));
    if (first == '$' && !NmeaChecksumAcceptable(sentence)) {
      tk.ChecksumErrors += 1;
      continue;
    }
    if (first == '$' || first == '#' || first == '=') {
      tk.timing.SentenceCount += 1;
      if (first == '$') tk.cfg.NmeaMode = true;
      if (first == '#') tk.cfg.NmeaMode = false;
    }
    if (name == "=PPS") HandlePpsMarker(tk);
    if (tk.testDialog.SentencesToLog) tk.log.LogLine(std::string(sentence));

    const unsigned startsBefore = tk.timing.SecondStarts;
    Dispatch(tk, name, body);
    // A time sentence that started the second: without 1PPS and without a
    // delay, the second is processed at once, with this sentence's data in.
    if (tk.timing.SecondStarts != startsBefore && !tk.pps.PpsSeen && tk.timing.DelayTicks == 0) {
      ProcessSecond(tk);
    }
  }
}
