#pragma once
// The window's message for a page it stopped loading again, in the language of the
// desktop: the first of its language names (most wanted first, as GLib lists them)
// that one of the web client's locales answers to, else English.
#include <string>
#include <vector>

#include "framework/context.h"

namespace op {

fw::PageLostTexts page_lost_texts(const std::vector<std::string>& language_names);

// The desktop's language names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::vector<std::string> desktop_language_names();

}  // namespace op
