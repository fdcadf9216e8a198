#pragma once
#include <optional>

// `quor --wait-sync`: asks the running Quor once a second until it says the
// PC clock is synchronised (with `withinMs`, also that the last offset
// measured is no larger), or until `timeoutSeconds` have passed (on the
// monotonic clock, which a step of the PC clock does not move). A Quor that
// does not answer yet (still starting) counts as not synchronised. Prints a
// line for each try; returns 0 when synchronised, 1 when the time ran out.
struct WaitSyncOptions {
  std::optional<double> timeoutSeconds;  // none: no limit
  std::optional<double> withinMs;
};
int WaitSync(const WaitSyncOptions& options);
