#include "common/receiver_kinds.h"

namespace {

// Sentence timing by kind, from the fix (on the whole second: the pulse) to
// the first byte of its cycle. A binary time mark is sent before the pulse it
// labels, so its delay counts from the pulse before that one. A kind with
// only one mode gives that mode's figure for both.
//   Jupiter: the 1108 time mark comes about 400 ms before its pulse, with
//     well under a millisecond of jitter; in NMEA mode the burst starts
//     soon after the pulse (it nearly fills a 4800 baud second) but its
//     timing is loose, which sets the spread.
//   GT-77, CCA-370H: timing receivers send within tens of milliseconds of
//     the pulse with a few milliseconds of jitter; the CCA-370H time mark
//     is taken to come, like the Jupiter's, 400 ms before its pulse.
//   Garmin: the burst starts within a few tens of milliseconds of the pulse
//     it describes and strays by about 9 ms.
//   その他: a modern receiver starts about 100 ms after the pulse.
constexpr ReceiverKindTraits kTable[] = {
    // kind            jupiter cca    arms   ppsStat datum  commands              startup                    fixed  sec stop  nmea  spread binary spread older
    {kJupiter,         true,   false, true,  false,  true,  CommandSet::kJupiter, StartupCommands::kNone,    true,  2,  0,    0.05, 0.025, 0.60, 0.001, true},
    {kGt77,            false,  false, false, true,   false, CommandSet::kGt77,    StartupCommands::kGt77,    true,  0,  0,    0.03, 0.010, 0.03, 0.010, true},
    {kCca370h,         false,  true,  true,  false,  false, CommandSet::kCca370h, StartupCommands::kCca370h, true,  0,  2,    0.60, 0.001, 0.60, 0.001, true},
    {kGarminStd,       false,  false, true,  false,  false, CommandSet::kNone,    StartupCommands::kNone,    true,  1,  2,    0.02, 0.009, 0.02, 0.009, false},
    {kOtherReceiver,   false,  false, true,  false,  false, CommandSet::kNone,    StartupCommands::kNone,    false, 0,  0,    0.10, 0.030, 0.10, 0.030, false},
};

}  // namespace

const ReceiverKindTraits& TraitsOf(int32_t kind) {
  if (kind < kJupiter || kind > kOtherReceiver) return kTable[kOtherReceiver];
  return kTable[kind];
}
