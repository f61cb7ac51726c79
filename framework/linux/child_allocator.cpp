#include "framework/linux/child_allocator.h"

#include <glib.h>

namespace fw::linux {

namespace {

constexpr const char* kFixedThreshold = "131072";

// Whether the user's value was read yet, and what it was (nothing: unset).
bool g_recorded = false;
std::optional<std::string> g_user_value;

}  // namespace

std::string with_fixed_mmap_threshold(std::string_view tunables) {
  // Entries are "name=value", separated by ':'; one already naming the
  // threshold is the user's choice.
  size_t start = 0;
  while (start <= tunables.size()) {
    size_t end = tunables.find(':', start);
    if (end == std::string_view::npos) end = tunables.size();
    std::string_view entry = tunables.substr(start, end - start);
    if (entry.substr(0, entry.find('=')) == kMmapThresholdTunable) return std::string(tunables);
    start = end + 1;
  }
  std::string out(tunables);
  if (!out.empty()) out += ':';
  out += kMmapThresholdTunable;
  out += '=';
  out += kFixedThreshold;
  return out;
}

void fix_child_allocator() {
  const char* current = g_getenv(kTunablesVariable);
  if (!g_recorded) {
    g_recorded = true;
    if (current) g_user_value = current;
  }
  if (g_getenv(kMmapThresholdVariable)) return;
  const std::string fixed = with_fixed_mmap_threshold(current ? current : "");
  // Set already (the program's start did it): no second write to the environment.
  if (current && fixed == current) return;
  g_setenv(kTunablesVariable, fixed.c_str(), TRUE);
}

GAppLaunchContext* outside_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  if (!g_recorded) return context;
  if (g_user_value)
    g_app_launch_context_setenv(context, kTunablesVariable, g_user_value->c_str());
  else
    g_app_launch_context_unsetenv(context, kTunablesVariable);
  return context;
}

std::vector<std::string> as_the_user_set_it(std::vector<std::string> environment) {
  if (!g_recorded) return environment;
  const std::string prefix = std::string(kTunablesVariable) + "=";
  std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(prefix); });
  if (g_user_value) environment.push_back(prefix + *g_user_value);
  return environment;
}

}  // namespace fw::linux
