#include "timekeeping/taken_edge.h"

#include <gtest/gtest.h>

namespace {

// A taken edge serves for 2 s of ticks while the 1PPS is seen, and no
// longer: ageing on past the limit does not bring it back. Made stale, it
// keeps its time (a "同期" may still step on it); forgotten, it does not.
TEST(TakenEdge, ServesForTwoSecondsOfTicks) {
  TakenEdge e;
  EXPECT_FALSE(e.Fresh(true));
  EXPECT_FALSE(e.Taken());

  e.Take(3'976'000'010.0, 12345);
  EXPECT_TRUE(e.Fresh(true));
  EXPECT_FALSE(e.Fresh(false));
  for (int i = 0; i < TakenEdge::kFreshTicks; ++i) e.Age();
  EXPECT_TRUE(e.Fresh(true));
  e.Age();
  EXPECT_FALSE(e.Fresh(true));
  for (int i = 0; i < 100; ++i) e.Age();
  EXPECT_FALSE(e.Fresh(true));

  e.Take(3'976'000'011.0, 22345);
  e.MakeStale();
  EXPECT_FALSE(e.Fresh(true));
  e.Age();
  EXPECT_FALSE(e.Fresh(true));
  EXPECT_TRUE(e.Taken());
  EXPECT_EQ(e.Time(), 3'976'000'011.0);
  EXPECT_EQ(e.Count(), 22345u);

  e.Take(3'976'000'012.0, 32345);
  e.Forget();
  EXPECT_FALSE(e.Fresh(true));
  EXPECT_FALSE(e.Taken());
}

}  // namespace
