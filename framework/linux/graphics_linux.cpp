/*
 * Decides once per process whether web views get hardware rendering: choose() gathers the user's
 * variable, Mesa's software variable and whether a usable render node exists, warns about an
 * unrecognised user value, and hands the facts to hardware_accelerated(), whose answer
 * web_views_accelerated() caches.
 */
#include "framework/linux/graphics_linux.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>

#include "framework/graphics.h"
#include "framework/start_trace.h"

namespace fw::linux {

bool has_render_node(const std::string& folder) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  // A missing or unreadable folder counts as having no render node.
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, "renderD")) continue;
    // A node the user may not open (not in its group) leaves Mesa in software all the same.
    if (access((folder + "/" + name).c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

namespace {

std::optional<std::string_view> variable(const char* name) {
  const char* value = g_getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

bool choose() {
  GraphicsFacts facts{variable(kAccelerationVariable), variable(kSoftwareGlVariable), has_render_node()};
  if (facts.user_choice && !user_acceleration(*facts.user_choice))
    std::fprintf(stderr, "%s: \"%.*s\" is neither \"always\" nor \"never\"; the machine decides\n",
                 kAccelerationVariable, static_cast<int>(facts.user_choice->size()), facts.user_choice->data());
  const bool accelerated = hardware_accelerated(facts);
  trace_start(accelerated ? "rendering accelerated" : "rendering software");
  return accelerated;
}

}  // namespace

bool web_views_accelerated() {
  // The static runs choose() on the first call only, so the warning and the trace appear once.
  static const bool accelerated = choose();
  return accelerated;
}

}  // namespace fw::linux
