#pragma once
#include "app/status_report.h"

class App;

// The facts of `quor --status` as the program stands now.
StatusFacts GatherStatus(const App& app);

// The answer to a status request: the text, or the JSON object.
inline std::string StatusAnswerText(const App& app, const StatusRequest& request) {
  return StatusAnswer(GatherStatus(app), request);
}
