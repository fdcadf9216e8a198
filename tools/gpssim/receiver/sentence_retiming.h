#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Where a replayed receiver cycle moves: the cycle labelled at whole second
// `labelSecond` of the UTC day (0..86399) is sent as UTC second
// `replaySecond` (Unix seconds).
struct RetimeAnchor {
  int64_t labelSecond = 0;
  int64_t replaySecond = 0;
};

// The sentence (a whole record, '$' to line end) with its times and dates
// moved by the anchor. Each time field keeps its distance from the cycle's
// label (up to half a day either way, so a ZDA naming the next second, or
// one past midnight, stays so) and its fraction as written; dates are those
// of the moved instant. Times and dates of: GGA, GNS, GLL, GST, GBS, RMC
// (with its ddmmyy), ZDA (dd,mm,yyyy), any talker; $PSRFEPE, $PGRMF,
// $PFEC,AIcmd, $PFEC,GPtps, $PERDCRW,TPS1. Fields that are empty or not in
// their form stay as they are. A good checksum is computed again, a bad one
// keeps its difference from the right one (so it stays bad), a missing one
// stays missing.
std::string RetimeSentence(std::string_view sentence, const RetimeAnchor& anchor);

}  // namespace sim
