#include "native/shell/reload_budget.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, ThreeReloadsAMinuteThenNoneUntilTheOldestAgesOut) {
  ReloadBudget budget;
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  EXPECT_TRUE(budget.take(t0));
  EXPECT_TRUE(budget.take(t0 + 1s));
  EXPECT_TRUE(budget.take(t0 + 2s));
  // A process that dies as soon as it starts: the fourth reload within the minute is refused,
  // and refusals do not count against the budget.
  EXPECT_FALSE(budget.take(t0 + 3s));
  EXPECT_FALSE(budget.take(t0 + 59s));
  EXPECT_TRUE(budget.take(t0 + 60s));  // the first has aged out
  EXPECT_FALSE(budget.take(t0 + 60s));
  EXPECT_TRUE(budget.take(t0 + 62s));  // the reloads at 1 s and 2 s have aged out
}

}  // namespace
}  // namespace kova
