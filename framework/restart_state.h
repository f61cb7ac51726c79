#pragma once
// What a program that starts itself again in place (same process, new image)
// carries over from its earlier life, besides its arguments: per window, the
// page losses that still count and whether it was hidden, and the helper
// processes it had started, which are still its children. It names the process
// it belongs to, so that a new image takes it only from an earlier life of its own.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/restart_budget.h"

namespace fw {

struct RestartState {
  std::map<std::string, std::vector<RestartBudget::Clock::time_point>> page_losses;  // by window label
  std::vector<std::string> hidden_windows;
  std::vector<int> children;
  // Descriptors a component keeps open across the exec, by a name of its own.
  std::map<std::string, int> kept_fds;
  // Descriptors (besides 0 to 2) the first life was started with, which every later one keeps.
  std::vector<int> inherited_fds;
  // The process: its id and its start time (in clock ticks since boot), both of which an
  // exec in place keeps and no other process shares.
  int pid = 0;
  long long started = 0;
};

// The environment variable that carries the state across the exec.
inline constexpr const char* kRestartStateVariable = "FW_RESTART_STATE";

std::string encode_restart_state(const RestartState& state);
// Nothing for a text that is not one of encode_restart_state's; a field of the
// wrong kind is left out.
std::optional<RestartState> decode_restart_state(std::string_view text);

}  // namespace fw
