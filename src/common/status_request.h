#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What `quor --status` asks a running Quor on its status socket: one line,
// "status" or "sources", with " json" for the JSON form.
struct StatusRequest {
  bool sources = false;
  bool json = false;
  bool operator==(const StatusRequest&) const = default;
};
std::optional<StatusRequest> ParseStatusRequest(std::string_view line);
std::string StatusRequestLine(const StatusRequest& request);

// What the status socket makes of the bytes a client has sent so far: wait
// for more while there is no line end and fewer than kMaxStatusRequest
// bytes; else take the first line (at most kMaxStatusRequest - 1 bytes,
// white space around it dropped) and answer it when it is a request, or
// close the connection when it is not.
inline constexpr size_t kMaxStatusRequest = 64;
struct StatusRequestRead {
  enum class Action { kWait, kAnswer, kClose };
  Action action = Action::kWait;
  StatusRequest request;  // kAnswer: what was asked
};
StatusRequestRead ReadStatusRequest(std::string_view received);
