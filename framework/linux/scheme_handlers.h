#pragma once
// Makes a program the current user's handler of URL schemes: a desktop entry
// that accepts the link as %u, chosen as the default for each scheme.
#include <optional>
#include <string>
#include <vector>

#include "framework/context.h"
#include "framework/result.h"

namespace fw::xdg {

struct SchemeHandler {
  std::string identifier;    // names the desktop entry "<identifier>.desktop"
  std::string product_name;
  std::string program;       // absolute path
  std::vector<std::string> schemes;
  // Installed into the user's icon theme under the identifier and named by
  // the entry, so menus and "open with" lists show it.
  std::optional<Icon> icon;
};

// Rewrites the entry (and the icon) every time, so that a moved program is
// found again; every other line of mimeapps.list stays as it was. An icon that
// cannot be installed leaves the entry without one and is reported after the
// registration is done.
Result<> register_scheme_handler(const SchemeHandler& handler);

}  // namespace fw::xdg
