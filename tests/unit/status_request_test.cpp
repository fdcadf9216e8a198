#include "common/status_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The status socket's request lines; anything else is no request.
TEST(StatusRequest, Lines) {
  for (const StatusRequest r : {StatusRequest{false, false}, StatusRequest{false, true},
                                StatusRequest{true, false}, StatusRequest{true, true}}) {
    EXPECT_EQ(ParseStatusRequest(StatusRequestLine(r)), r);
  }
  EXPECT_EQ(StatusRequestLine({true, true}), "sources json");
  for (const char* bad : {"", "status  json", "STATUS", "sources xml", "status json\n"}) {
    EXPECT_FALSE(ParseStatusRequest(bad)) << bad;
  }
}

// What the socket does with what a client sent so far: waits for a whole
// first line (no longer than 63 bytes of it), answers it when it is a
// request, closes otherwise.
TEST(StatusRequest, TheSocketTakesTheFirstLineOnly) {
  using A = StatusRequestRead::Action;
  const std::string longLine(70, 'x');
  const struct {
    std::string received;
    A action;
    StatusRequest request;
  } cases[] = {
      {"", A::kWait, {}},
      {"status", A::kWait, {}},
      {"status\n", A::kAnswer, {false, false}},
      {" \tsources json \r\n", A::kAnswer, {true, true}},
      {"status\nsources json\n", A::kAnswer, {false, false}},
      {"statu\ns\n", A::kClose, {}},
      {std::string(62, ' ') + "status", A::kClose, {}},  // 64 bytes or more without a line end: cut
      {std::string(57, ' ') + "status\n", A::kAnswer, {false, false}},
      {longLine, A::kClose, {}},
      {std::string("status\0\n", 8), A::kClose, {}},
  };
  for (const auto& c : cases) {
    const StatusRequestRead read = ReadStatusRequest(c.received);
    EXPECT_EQ(read.action, c.action) << c.received;
    if (c.action == A::kAnswer) {
      EXPECT_EQ(read.request, c.request) << c.received;
    }
  }
}

}  // namespace
