/*
 * Keeps recent loss times oldest first, and each call drops those at least a whole period old.
 */
#include "framework/restart_budget.h"

namespace fw {

void RestartBudget::forget_before(Clock::time_point now) {
  while (!losses_.empty() && now - losses_.front() >= period_) losses_.pop_front();
}

bool RestartBudget::allows_restart(Clock::time_point now) {
  forget_before(now);
  losses_.push_back(now);
  // With limit 3, a third loss within the period makes the size 3, so false.
  return losses_.size() < limit_;
}

bool RestartBudget::spent(Clock::time_point now) {
  forget_before(now);
  return losses_.size() >= limit_;
}

}  // namespace fw
