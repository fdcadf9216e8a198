#pragma once
#include <optional>
#include <string>

class App;

// Why the PC clock is not on its time source: a short code for scripts
// ("no_fix", "second_correction", ...) and the words for people.
struct NotSynchronised {
  std::string code;
  std::string reason;
};

// From what the time keeping, the clock discipline and the network client
// know now, the first thing that keeps the clock off its source; nullopt
// while the clock is on it.
std::optional<NotSynchronised> WhyNotSynchronised(const App& app);
