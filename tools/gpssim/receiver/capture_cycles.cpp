#include "receiver/capture_cycles.h"

#include <algorithm>
#include <set>
#include <string>

namespace sim {
namespace {

constexpr int64_t kLongestSpacing = 60 * kNanosPerSecond;

// The kind of record that a receiver sends once a cycle, or "" for records
// that may come several times in one (GSV, GSA, ...).
std::string OncePerCycleKind(const CaptureRecord& record, const SentenceFacts* facts) {
  switch (record.kind) {
    case RecordKind::kSentence:
      return facts && (facts->label || facts->timeless) ? std::string(facts->name) : "";
    case RecordKind::kUbx: return "ubx:" + std::to_string(record.packetId);
    case RecordKind::kJupiter: return "jupiter:" + std::to_string(record.packetId);
    case RecordKind::kOther: return "";
  }
  return "";
}

}  // namespace

int64_t LabelDistance(int64_t from, int64_t to) {
  const int64_t d = (to - from) % kNanosPerDay;
  return d < 0 ? d + kNanosPerDay : d;
}

std::vector<CaptureCycle> GroupCycles(std::vector<CaptureRecord> records) {
  std::vector<SentenceFacts> facts(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].kind == RecordKind::kSentence) facts[i] = ReadSentence(records[i].bytes);
  // The label of the next sentence of `type` after record i, if any.
  const auto nextOfType = [&](size_t i, std::string_view type) -> std::optional<int64_t> {
    for (size_t k = i + 1; k < records.size(); ++k)
      if (facts[k].label && SentenceType(facts[k].name) == type) return facts[k].label;
    return std::nullopt;
  };

  std::vector<CaptureCycle> cycles(1);
  std::set<std::string> kinds;  // of the current cycle
  std::string beginType;        // of the sentence whose label began the current cycle
  bool prologue = true;         // the first cycle, as long as it has neither label nor repeat
  const auto begin = [&](std::optional<int64_t> label) {
    cycles.push_back({label, {}});
    kinds.clear();
    prologue = false;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const SentenceFacts& f = facts[i];
    CaptureCycle& current = cycles.back();
    const std::string kind = OncePerCycleKind(records[i], &f);
    const std::string_view type = SentenceType(f.name);
    if (f.label) {
      if (current.label && *f.label == *current.label) {
        // Same cycle.
      } else if (current.label && (type == "ZDA" || type == "GLL") && type != beginType &&
                 LabelDistance(*current.label, *f.label) <= kNanosPerSecond &&
                 nextOfType(i, beginType).value_or(*f.label) == *f.label) {
        // Names the coming second at the end of the burst.
      } else if (!current.label && prologue) {
        current.label = f.label;
        beginType = type;
        prologue = false;
      } else {
        begin(f.label);
        beginType = type;
      }
    } else if (!kind.empty() && kinds.count(kind) != 0 && (f.timeless || !current.label)) {
      begin(std::nullopt);
    }
    if (f.timeless) prologue = false;
    if (!kind.empty()) kinds.insert(kind);
    cycles.back().records.push_back(std::move(records[i]));
  }
  if (cycles.front().records.empty()) cycles.erase(cycles.begin());
  return cycles;
}

int64_t CyclePeriod(const std::vector<CaptureCycle>& cycles) {
  std::vector<int64_t> spacings;
  for (size_t i = 1; i < cycles.size(); ++i) {
    if (!cycles[i - 1].label || !cycles[i].label) continue;
    const int64_t d = LabelDistance(*cycles[i - 1].label, *cycles[i].label);
    if (d > 0 && d <= kLongestSpacing) spacings.push_back(d);
  }
  if (spacings.empty()) return kNanosPerSecond;
  std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
  return spacings[spacings.size() / 2];
}

}  // namespace sim
