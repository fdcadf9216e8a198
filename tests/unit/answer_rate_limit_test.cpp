#include "net/answer_rate_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_format.h"
#include "net/sntp_server.h"

namespace {

using V = AnswerRateLimit::Verdict;

IpAddress A(const std::string& text) { return *ParseIpAddress(text); }

struct Tally {
  int asked = 0, answered = 0, kissed = 0;
  void Note(V v) {
    ++asked;
    answered += v == V::kAnswer;
    kissed += v == V::kKiss;
  }
};

// The time server's limits, in virtual time: one address floods at 50000 a
// second (or at 300) while its neighbours in the same /24 ask 20 times a
// second. The neighbours get every answer; the flooding address gets its
// burst and its rate, and at most one kiss a second.
TEST(AnswerRateLimit, OneFloodingAddressLeavesItsNeighboursEveryAnswer) {
  const AnswerRateLimit::Limits& l = SntpServer::kLimits;
  const double seconds = 10;
  for (const int rate : {50000, 300}) {
    SCOPED_TRACE(rate);
    AnswerRateLimit limit(l);
    Tally flood, neighbours;
    const IpAddress flooder = A("192.0.2.66");
    for (int i = 0; i < rate * seconds; ++i) {
      const double now = i / double(rate);
      flood.Note(limit.Allow(flooder, now));
      if (i % (rate / 20) == 0) {
        neighbours.Note(limit.Allow(A(StrPrintf("192.0.2.%d", 1 + i / (rate / 20) % 3)), now));
      }
    }
    EXPECT_EQ(neighbours.answered, neighbours.asked);
    EXPECT_EQ(neighbours.asked, 200);
    EXPECT_NEAR(flood.answered, l.burst + l.perSecond * seconds, 1.0);
    EXPECT_LE(flood.kissed, seconds + 1);
  }
}

// A whole /24 of addresses flooding (forged, each within its own limit)
// draws no more than the prefix's cap; a client on another prefix keeps
// every answer, and the tables stay within their bound.
TEST(AnswerRateLimit, APrefixFullOfFloodingAddressesIsCapped) {
  const AnswerRateLimit::Limits& l = SntpServer::kLimits;
  AnswerRateLimit limit(l);
  Tally prefix, other;
  const double seconds = 10;
  const int rate = 20000;
  for (int i = 0; i < rate * seconds; ++i) {
    const double now = i / double(rate);
    prefix.Note(limit.Allow(A(StrPrintf("198.51.100.%d", i % 254 + 1)), now));
    if (i % 1000 == 0) other.Note(limit.Allow(A("203.0.113.9"), now));
  }
  EXPECT_LE(prefix.answered, l.prefixBurst + l.prefixPerSecond * seconds + 1);
  EXPECT_GE(prefix.answered, l.prefixPerSecond * seconds);
  // Refused by the prefix, not by their own buckets: one kiss a second in all.
  EXPECT_LE(prefix.kissed, seconds + 1);
  EXPECT_EQ(other.answered, other.asked);

  // Forged from every address there is: bounded tables, and a real client
  // still answered.
  Tally real;
  for (uint32_t i = 0; i < 3 * l.maxEntries; ++i) {
    limit.Allow(A(StrPrintf("10.%u.%u.%u", i >> 16 & 255, i >> 8 & 255, i & 255)), 20 + i * 1e-5);
    limit.Allow(A(StrPrintf("2001:db8:%x::%x", i, i)), 20 + i * 1e-5);
    if (i % 200 == 0) real.Note(limit.Allow(A("203.0.113.9"), 20 + i * 1e-5));
  }
  EXPECT_LE(limit.Addresses(), l.maxEntries);
  EXPECT_LE(limit.Prefixes(), l.maxEntries);
  EXPECT_EQ(real.answered, real.asked);
}

}  // namespace
