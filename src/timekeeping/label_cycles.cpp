#include "timekeeping/label_cycles.h"

#include <cmath>

namespace {

// Labels this close name the same instant (they are printed to 1 ms at best).
constexpr double kSameLabel = 0.0005;
// A cycle starts the second on the receiver's phase within this much.
constexpr double kPhaseTolerance = 0.05;
// A label at most this much under a whole second names that second.
constexpr double kJustUnder = 0.03;
// Fix labels at least this far apart are of two seconds, even when they
// name one: a receiver of one fix a second whose labels drift across the
// boundary. Several fixes a second are closer (10 Hz: 0.1 s).
constexpr double kSecondsApart = 0.9;

}  // namespace

bool LabelCycles::Same(double a, double b) { return std::fabs(a - b) < kSameLabel; }

double LabelCycles::SecondOf(double label) { return std::floor(label + kJustUnder); }

void LabelCycles::NoteLabel(double label, const CounterCapture& arrival, uint64_t position) {
  const Noted& last = noted_[(next_ + noted_.size() - 1) % noted_.size()];
  if (Same(last.label, label)) return;  // the earliest record of a label is kept
  noted_[next_] = {label, arrival, position};
  next_ = (next_ + 1) % noted_.size();
}

LabelCycles::Verdict LabelCycles::TakeFixLabel(double label) {
  if (active_ && Same(label, cycle_)) return Verdict::kSameCycle;
  const double second = SecondOf(label);
  const double fraction = label - second;
  if (active_ && second == SecondOf(cycle_) && std::fabs(label - cycle_) < kSecondsApart) {
    // Another fix in the same second: a receiver of several fixes a second.
    multiRate_ = true;
    if (fraction < phase_) phase_ = fraction;
    return Verdict::kOther;
  }
  if (!phaseKnown_ || fraction < phase_) {
    phaseKnown_ = true;
    phase_ = fraction;
  }
  if (multiRate_ && fraction > phase_ + kPhaseTolerance) return Verdict::kOther;
  active_ = true;
  cycle_ = label;
  return Verdict::kStarts;
}

CounterCapture LabelCycles::CycleArrival(double label, const CounterCapture& fixArrival,
                                         uint64_t fixPosition, const CounterCapture& burst,
                                         const CounterScale& scale) const {
  CounterCapture first = fixArrival;
  double lead = 0;
  // Seconds before the fix sentence; negative: after it.
  const auto before = [&](const CounterCapture& c) {
    return -scale.SignedSecondsBetween(fixArrival.counter, c.counter);
  };
  double otherLabel = kLeadWindow;  // the latest record naming another time
  for (const Noted& n : noted_) {
    if (n.label < 0 || n.position > fixPosition) continue;
    const double b = before(n.arrival);
    if (!Same(n.label, label)) {
      if (b >= 0 && b < otherLabel) otherLabel = b;
      continue;
    }
    const double sent = static_cast<double>(fixPosition - n.position) * kSlowestCharacter + kArrivalSlack;
    if (b > lead && b <= kLeadWindow && b <= sent) {
      lead = b;
      first = n.arrival;
    }
  }
  const double b = before(burst);
  if (b > lead && b < otherLabel) first = burst;
  return first;
}
