#pragma once
#include <cstdint>
#include <string>

#include "receiver/receiver_options.h"

namespace sim {

// The sentences each text receiver sends in the second after its pulse at
// UTC second `edge`, in the order it sends them. The time each one writes:
// Jupiter NMEA edge - 1 (two seconds behind the pulse it labels, edge + 1);
// GT-77 edge + 1 (the coming pulse); Garmin and the multi-constellation
// receiver edge (the pulse just passed).
std::string JupiterNmeaText(const GeneratorOptions& o, int64_t edge);
std::string Gt77Text(const GeneratorOptions& o, int64_t edge);
std::string GarminText(const GeneratorOptions& o, int64_t edge);
std::string MultiGnssText(const GeneratorOptions& o, int64_t edge);
// A cellular modem's GNSS does not put its fixes on the second: the fix
// after the pulse at `edge` is this many hundredths of a second after it
// (negative: before it). Over each minute of UTC it drifts from +1 at the
// minute to -2 at the half minute and back, so its labels read .01, .00,
// .99 and .98.
int ModemFixOffsetCs(int64_t edge);
// The modem's GNS, GGA and RMC, labelled with that fix's time to 10 ms.
// Without a fix every field is empty but GNS's time.
std::string ModemText(const GeneratorOptions& o, int64_t edge);
// GT-77 datum report: the datum number and its parameter set number.
std::string SsdSentence(const GeneratorOptions& o);

}  // namespace sim
