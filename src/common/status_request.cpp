/*
 * Reads the one-line request of the status socket. ReadStatusRequest looks at the bytes received
 * so far and decides whether to wait, answer or close; it trims the line and matches it with
 * ParseStatusRequest. StatusRequestLine writes the line a client sends.
 */
#include "common/status_request.h"

#include <algorithm>

#include "common/text_words.h"

std::optional<StatusRequest> ParseStatusRequest(std::string_view line) {
  if (line == "status") return StatusRequest{false, false};
  if (line == "status json") return StatusRequest{false, true};
  if (line == "sources") return StatusRequest{true, false};
  if (line == "sources json") return StatusRequest{true, true};
  return std::nullopt;
}

StatusRequestRead ReadStatusRequest(std::string_view received) {
  StatusRequestRead read;
  const size_t end = received.find('\n');
  // With no newline yet, waiting stops at 64 bytes; then the first 63 bytes are judged as the
  // line.
  if (end == std::string_view::npos && received.size() < kMaxStatusRequest) return read;
  std::string_view line = received.substr(0, std::min(end == std::string_view::npos ? received.size() : end + 1,
                                                      kMaxStatusRequest - 1));
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  const std::optional<StatusRequest> request = ParseStatusRequest(line);
  // Any other line, even an empty one, closes the connection.
  read.action = request ? StatusRequestRead::Action::kAnswer : StatusRequestRead::Action::kClose;
  if (request) read.request = *request;
  return read;
}

std::string StatusRequestLine(const StatusRequest& request) {
  return std::string(request.sources ? "sources" : "status") + (request.json ? " json" : "");
}
