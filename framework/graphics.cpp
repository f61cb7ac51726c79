/*
 * Decides whether web views use GPU compositing from the user's variable, Mesa's software switch
 * and the presence of a render node, in that order of precedence.
 */
#include "framework/graphics.h"

#include <strings.h>

#include <string>

namespace fw {

namespace {

// strcasecmp makes the match case-insensitive, so "TRUE" and "Yes" match.
bool is_one_of(std::string_view value, std::initializer_list<const char*> words) {
  const std::string text(value);
  for (const char* word : words)
    if (strcasecmp(text.c_str(), word) == 0) return true;
  return false;
}

}  // namespace

bool reads_as_on(std::string_view value) { return is_one_of(value, {"1", "y", "yes", "t", "true"}); }

std::optional<bool> user_acceleration(std::string_view value) {
  if (is_one_of(value, {"always", "on"})) return true;
  if (is_one_of(value, {"never", "off"})) return false;
  return std::nullopt;
}

bool hardware_accelerated(const GraphicsFacts& facts) {
  // A user value outside both lists, such as "auto", falls through to the machine facts instead of
  // deciding.
  if (facts.user_choice)
    if (auto chosen = user_acceleration(*facts.user_choice)) return *chosen;
  if (facts.software_gl && reads_as_on(*facts.software_gl)) return false;
  return facts.render_node;
}

}  // namespace fw
