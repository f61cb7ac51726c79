#include "framework/restart_budget.h"

namespace fw {

bool RestartBudget::allows_restart(Clock::time_point now) {
  while (!losses_.empty() && now - losses_.front() >= period_) losses_.pop_front();
  losses_.push_back(now);
  return losses_.size() < limit_;
}

}  // namespace fw
