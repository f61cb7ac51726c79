#pragma once
// How often a window may load its page again after losing it (its web process
// ended, or its start page would not load) before it stops trying: a page
// that dies again at once would otherwise keep the machine busy for good.
#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

namespace fw {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RestartBudget(size_t losses = 3, std::chrono::seconds period = std::chrono::seconds(60))
      : limit_(losses), period_(period) {}

  // Counts a loss at `now`; true while fewer than the limit fell within the
  // period that ends at `now`, so the page may be loaded again.
  bool allows_restart(Clock::time_point now);
  // Whether the losses counted so far already used the budget up at `now`.
  bool spent(Clock::time_point now);

  // The losses still within the period, oldest first, and taking over those of an earlier
  // life of the program (the steady clock runs on across it).
  std::vector<Clock::time_point> losses() const { return {losses_.begin(), losses_.end()}; }
  void take_over(const std::vector<Clock::time_point>& losses) { losses_.assign(losses.begin(), losses.end()); }

 private:
  void forget_before(Clock::time_point now);

  size_t limit_;
  std::chrono::seconds period_;
  std::deque<Clock::time_point> losses_;
};

}  // namespace fw
