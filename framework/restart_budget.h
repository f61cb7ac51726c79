#pragma once
// How often a window may load its page again after losing it (its web process
// ended, or its start page would not load) before it stops trying: a page
// that dies again at once would otherwise keep the machine busy for good.
#include <chrono>
#include <cstddef>
#include <deque>

namespace fw {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RestartBudget(size_t losses = 3, std::chrono::seconds period = std::chrono::seconds(60))
      : limit_(losses), period_(period) {}

  // Counts a loss at `now`; true while fewer than the limit fell within the
  // period that ends at `now`, so the page may be loaded again.
  bool allows_restart(Clock::time_point now);

 private:
  size_t limit_;
  std::chrono::seconds period_;
  std::deque<Clock::time_point> losses_;
};

}  // namespace fw
