/*
 * Checks RestartBudget, which records each loss time and refuses a restart on the third loss
 * within one minute. Losses a full minute old are forgotten. A new process can take over the loss
 * list of an earlier one, and the constructor argument raises the limit.
 */
#include "framework/restart_budget.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = fw::RestartBudget::Clock;

TEST(RestartBudget, TheThirdLossWithinAMinuteStopsTheRestarts) {
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    std::initializer_list<Clock::duration> losses;  // after t0
    bool last_allowed;
  };
  // The window is strictly under 60 s, so a third loss exactly 60 s after the first is allowed.
  const Case cases[] = {
      {"one loss", {0s}, true},
      {"two at once", {0s, 1s}, true},
      {"three at once", {0s, 1s, 2s}, false},
      {"three within 59 s", {0s, 30s, 59s}, false},
      {"the first a minute before the third", {0s, 30s, 60s}, true},
      {"three spread over hours", {0s, 1h, 2h}, true},
      {"an old burst is forgotten", {0s, 1s, 2s, 10min, 11min}, true},
  };
  for (const auto& c : cases) {
    fw::RestartBudget budget;
    bool allowed = true;
    // Every loss is recorded, but only the verdict on the last one is checked.
    for (auto at : c.losses) allowed = budget.allows_restart(t0 + at);
    EXPECT_EQ(allowed, c.last_allowed) << c.what;
  }
}

// The losses of an earlier life of the program count on after it starts again.
TEST(RestartBudget, TakesOverTheLossesOfAnEarlierLife) {
  const Clock::time_point t0{};
  fw::RestartBudget before;
  EXPECT_TRUE(before.allows_restart(t0));
  EXPECT_TRUE(before.allows_restart(t0 + 1s));
  // spent only reports the budget and records no loss.
  EXPECT_FALSE(before.spent(t0 + 2s));

  fw::RestartBudget after;
  after.take_over(before.losses());
  EXPECT_FALSE(after.spent(t0 + 2s));
  EXPECT_FALSE(after.allows_restart(t0 + 2s)) << "the third within the minute";
  EXPECT_TRUE(after.spent(t0 + 3s));
  // A minute after the first two only the third is left.
  EXPECT_FALSE(after.spent(t0 + 61s));
  EXPECT_EQ(after.losses(), std::vector<Clock::time_point>{t0 + 2s});

  // With a limit of 100, twenty losses one second apart are all allowed.
  fw::RestartBudget generous(100);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(generous.allows_restart(t0 + i * 1s));
}

}  // namespace
