#include "timekeeping/sentence_dispatcher.h"

#include <cstdint>

#include "link/sentence_buffer.h"
#include "timekeeping/report_intake.h"
#include "timekeeping/second_edge.h"
#include "timekeeping/second_processing.h"
#include "timekeeping/sentence_decoders.h"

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

void Dispatch(ReceiverTimeState& st, const TimeKeepingLinks& links, std::string_view name, std::string_view body) {
  ReceiverConfig& cfg = links.cfg;
  const ReceiverConfig::Sentence kind = NmeaKind(name);
  if (kind != ReceiverConfig::kSentenceKinds && cfg.LearnSentences) cfg.SentenceEnabled[kind] = true;
  TakeSentence(st, links, name, body);
}

// Text without bursts is taken as arriving now.
void NoteArrivalNow(TextIntake& text, const CounterScale& counterScale, PcClock& clock) {
  text.LineArrival.counter = counterScale.Now();
  text.LineArrival.pcNtp = clock.ReadNtpSeconds();
  text.LineArrival.pcLocal = clock.GetLocalTime();
  text.LineBurst = text.LineArrival;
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

void ProcessReceivedText(ReceiverTimeState& st, const TimeKeepingLinks& links, std::string_view text,
                         std::span<const TextBurst> bursts, std::span<const size_t> edges) {
  TextIntake& intake = st.text;
  SecondTiming& k = st.timing;
  ReceiverConfig& cfg = links.cfg;
  size_t start = 0;
  size_t burst = 0;
  size_t edge = 0;
  // The edges that came before the record at `position`.
  const auto edgesBefore = [&](size_t position) {
    for (; edge < edges.size() && edges[edge] <= position; ++edge) HandleSecondEdge(st, links);
  };
  if (bursts.empty()) NoteArrivalNow(intake, links.counterScale, links.clock);
  while (start < text.size()) {
    edgesBefore(start);
    for (; burst < bursts.size() && bursts[burst].offset <= start; ++burst) {
      intake.LineArrival = bursts[burst].start;
      intake.LineBurst = bursts[burst].burst;
    }
    const size_t next = RecordEnd(text, start);
    const std::string_view sentence = text.substr(start, next - start);
    intake.LinePosition = intake.ReceivedTextBytes;
    intake.ReceivedTextBytes += next - start;
    start = next;
    // A record without a comma is ignored alone, not even counted.
    const size_t comma = sentence.find(',');
    if (comma == std::string_view::npos) continue;
    const std::string_view name = sentence.substr(0, comma);
    const std::string_view body = sentence.substr(comma + 1);

    const char first = sentence[0];
    links.reports.RecordReceived(sentence);
    if (first == '$' && !NmeaChecksumAcceptable(sentence)) {
      intake.ChecksumErrors += 1;
      continue;
    }
    if (first == '$' || first == '#' || first == '=') {
      k.SentenceCount += 1;
      if (first == '$') cfg.NmeaMode = true;
      if (first == '#') cfg.NmeaMode = false;
    }
    links.reports.RecordTaken(sentence);

    const unsigned startsBefore = k.SecondStarts;
    Dispatch(st, links, name, body);
    // A time sentence that started the second: without 1PPS and without a
    // delay, the second is processed at once, with this sentence's data in.
    if (k.SecondStarts != startsBefore && st.SentencesEndSeconds() && k.DelayTicks == 0) {
      ProcessSecond(st, links);
    }
  }
  edgesBefore(text.size());
}
