#pragma once
// Makes a program the current user's handler of URL schemes: a desktop entry
// that accepts the link as %u, chosen as the default for each scheme.
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw::xdg {

struct SchemeHandler {
  std::string identifier;    // names the desktop entry "<identifier>.desktop"
  std::string product_name;
  std::string program;       // absolute path
  std::vector<std::string> schemes;
};

// Rewrites the entry every time, so that a moved program is found again;
// every other line of mimeapps.list stays as it was.
Result<> register_scheme_handler(const SchemeHandler& handler);

}  // namespace fw::xdg
