#pragma once
// Which addresses a window may show. The window shows only the application's
// own origin; an outside web page goes to the desktop's browser; anything else
// is refused. Frames may also show pages of the origins the window lists.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// "scheme://host[:port]" of an address that has a host: scheme and host in
// lower case, the scheme's default port left out. Nothing for any other text.
std::optional<std::string> origin_of(std::string_view uri);

enum class Navigation {
  Load,
  OpenOutside,  // in the desktop's browser; the window stays where it is
  Refuse,
};

struct NavigationRules {
  std::string own_origin;                  // e.g. "app://localhost"
  std::vector<std::string> frame_origins;  // outside origins the pages may frame
};

// A navigation of any frame, before its request is sent. The web view does
// not say which frame a navigation is for, so a frame origin loads here, and
// the main frame is held to its own rule once the answer is in.
Navigation decide_navigation(const NavigationRules& rules, std::string_view uri, std::string_view method);

// The main frame's next document (or a new window's first one), before it is
// shown. Only the own origin is shown; a web page that a plain request can
// fetch again goes to the browser.
Navigation decide_main_document(const NavigationRules& rules, std::string_view uri, std::string_view method);

// What becomes of a verdict for a navigation that the member's press did or did
// not start: an outside page goes to the browser only on a press, since a page
// (or any frame in it) that navigates on its own would otherwise open pages
// outside with nobody asking.
Navigation unless_unasked(Navigation verdict, bool pressed);

}  // namespace fw
