// The status socket's handling of what a client sends, in pieces as they
// arrive: the first byte picks the program's state (offline, network mode,
// a receiver connection); the rest is the bytes sent, cut into pieces
// whose sizes follow from the data. Checks: the outcome does not depend on
// how the bytes were cut; the socket never waits once it holds a whole
// line or kMaxStatusRequest bytes; only the four request lines are
// answered; and the answer is a whole text or JSON object.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/connection.h"
#include "app/startup.h"
#include "app/status_facts.h"
#include "fakes/fake_platform.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "status request: %s\n", what);
  std::abort();
}

// Braces and brackets balance outside strings, and strings end.
bool JsonBalanced(const std::string& json) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      else if (static_cast<unsigned char>(c) < 0x20) return false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') ++depth;
    else if ((c == '}' || c == ']') && --depth < 0) return false;
  }
  return depth == 0 && !inString;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view sent(reinterpret_cast<const char*>(data) + 1, size - 1);

  // As the socket sees it: what has come so far, after each piece.
  uint64_t state = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 1099511628211ull;
  StatusRequestRead read;
  size_t taken = 0;
  while (taken < sent.size()) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    taken = std::min(sent.size(), taken + 1 + state % 24);
    read = ReadStatusRequest(sent.substr(0, taken));
    if (read.action != StatusRequestRead::Action::kWait) break;
  }
  const StatusRequestRead whole = ReadStatusRequest(sent);
  Require(read.action == whole.action && read.request == whole.request, "the outcome depends on the pieces");
  const std::string_view held = sent.substr(0, taken);
  if (read.action == StatusRequestRead::Action::kWait) {
    Require(held.find('\n') == std::string_view::npos && held.size() < kMaxStatusRequest,
            "waits with a whole line or a full buffer");
    return 0;
  }
  if (read.action == StatusRequestRead::Action::kClose) return 0;

  // Answered: the first line is one of the four requests, blanks around it.
  const size_t end = held.find('\n');
  std::string line(held.substr(0, std::min(end, kMaxStatusRequest - 1)));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.erase(0, 1);
  Require(line == StatusRequestLine(read.request), "answered a line that is no request");

  FakePlatform fake;
  App app(fake.platform);
  PrepareToRun(app);
  FormShow(app);
  app.settings.ServerIpAddr = "192.168.1.5";
  app.settings.Port = data[0] % 3 == 0 ? 0 : data[0] % 3 == 1 ? kNetworkPort : 1;
  if (app.settings.Port != 0) Connect(app);
  const std::string answer = StatusAnswerText(app, read.request);
  Require(!answer.empty() && answer.back() == '\n', "an answer that does not end its line");
  if (read.request.json) {
    Require(answer.front() == '{' && JsonBalanced(answer), "a JSON answer that is not one object");
  }
  return 0;
}
