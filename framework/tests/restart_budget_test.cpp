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
    for (auto at : c.losses) allowed = budget.allows_restart(t0 + at);
    EXPECT_EQ(allowed, c.last_allowed) << c.what;
  }
}

}  // namespace
