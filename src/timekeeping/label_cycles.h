#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "timebase/counter_scale.h"
#include "platform/serial_port.h"

// Which received time labels make a second. A receiver sends a cycle of
// sentences for each fix, all naming the fix's time (with its fraction of a
// second: ".438" when the fix is not on the whole second). The first fix
// sentence (GGA, RMC, GNS) naming a new whole second starts the second;
// others naming the same time belong to it. A receiver that sends several
// fixes a second (2, 5, 10 Hz) names the same whole second again with other
// fractions: those cycles are not part of the second, and when the cycle on
// the receiver's whole-second phase is lost, a later one does not take its
// place. A sentence without a fix status (ZDA, GLL) never starts a second,
// but when it names the cycle's time it may be where the cycle began.
// A label just under a whole second (".99", ".98": a receiver that does not
// put its fixes on the second) names that second, its fraction counted from
// it; fixes a second apart are of two seconds even where their labels'
// drift crosses the boundary between two.
class LabelCycles {
 public:
  enum class Verdict { kStarts, kSameCycle, kOther };

  // A record that names the cycle's time is taken as its beginning only
  // when it came at most this long before the fix sentence, and no longer
  // before it than the bytes between them take on the slowest line (4800
  // Bd, two stop bits) with some slack for the reader's wake-up: a ZDA that
  // names the next second at the end of the cycle before (as a SiRF III
  // sends it) is followed by an idle line, not by its cycle.
  static constexpr double kLeadWindow = 0.5;
  static constexpr double kSlowestCharacter = 11.0 / 4800;
  static constexpr double kArrivalSlack = 0.03;

  // Any record that names a time: `label` is its seconds of the UTC day
  // with the fraction, `arrival` its first byte's, `position` the count of
  // received text bytes before it.
  void NoteLabel(double label, const CounterCapture& arrival, uint64_t position);
  // A fix sentence naming `label`: what it is to the second.
  Verdict TakeFixLabel(double label);
  // Where the cycle of `label` began: the first byte of the earliest record
  // that named it within kLeadWindow before `fixArrival` (the fix
  // sentence's own first byte) as above, else `fixArrival`; or earlier, the
  // first byte of the burst the fix sentence came in (`burst`, after the
  // line was quiet), when that is within kLeadWindow and after every record
  // that named another time: the cycle may begin with a record that was
  // not read (a bad checksum, another protocol).
  CounterCapture CycleArrival(double label, const CounterCapture& fixArrival, uint64_t fixPosition,
                              const CounterCapture& burst, const CounterScale& scale) const;

  bool MultiRate() const { return multiRate_; }

 private:
  struct Noted {
    double label = -1;
    CounterCapture arrival;
    uint64_t position = 0;
  };
  static bool Same(double a, double b);
  // The whole second a label names.
  static double SecondOf(double label);

  std::array<Noted, 8> noted_{};
  size_t next_ = 0;
  bool active_ = false;
  double cycle_ = 0;       // the label of the cycle that started the second
  bool multiRate_ = false;
  // The fraction of the second the receiver's cycles start on.
  bool phaseKnown_ = false;
  double phase_ = 0;
};
