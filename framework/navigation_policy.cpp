/*
 * Reduces addresses to origins with GLib's URI parser and sorts every navigation into Load,
 * OpenOutside or Refuse. decide_navigation also admits blob addresses of the own origin and the
 * listed frame origins. decide_main_document admits only the own origin. Both pass any other
 * origin to outside(), and unless_unasked turns an OpenOutside without a press into Refuse.
 */
#include "framework/navigation_policy.h"

#include <glib.h>

namespace fw {
namespace {

bool is_web_scheme(std::string_view origin) {
  return origin.starts_with("http://") || origin.starts_with("https://");
}

// A form post cannot be handed to a browser: it would fetch something else.
bool is_plain_request(std::string_view method) {
  // An empty method counts as plain. The size check keeps "GETX" out, and the case-blind compare
  // lets "get" in.
  return method.empty() || (method.size() == 3 && g_ascii_strncasecmp(method.data(), "GET", 3) == 0);
}

Navigation outside(std::string_view origin, std::string_view method) {
  if (is_web_scheme(origin) && is_plain_request(method)) return Navigation::OpenOutside;
  return Navigation::Refuse;
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
  const std::string text(uri);
  // c_str() would end at an embedded NUL, so the parser would see a shorter address than the one
  // asked about.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  g_autoptr(GUri) parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  // Addresses with no host, or an empty one, have no origin.
  if (!parsed || !g_uri_get_host(parsed) || !*g_uri_get_host(parsed)) return std::nullopt;
  g_autofree char* scheme = g_ascii_strdown(g_uri_get_scheme(parsed), -1);
  g_autofree char* host = g_ascii_strdown(g_uri_get_host(parsed), -1);
  int port = g_uri_get_port(parsed);
  const std::string_view s(scheme);
  if ((s == "http" && port == 80) || (s == "https" && port == 443)) port = -1;
  std::string origin = std::string(scheme) + "://";
  origin += std::string_view(host).find(':') == std::string_view::npos ? std::string(host) : "[" + std::string(host) + "]";
  if (port >= 0) origin += ":" + std::to_string(port);
  return origin;
}

Navigation decide_navigation(const NavigationRules& rules, std::string_view uri, std::string_view method) {
  // The own pages' blob addresses are how they hand the member a file to save (a download);
  // the window never shows one as its document (decide_main_document refuses it).
  if (uri.size() > 5 && g_ascii_strncasecmp(uri.data(), "blob:", 5) == 0) {
    // The rest after "blob:" must have exactly the own origin; a nullopt never compares equal.
    return origin_of(uri.substr(5)) == rules.own_origin ? Navigation::Load : Navigation::Refuse;
  }
  const auto origin = origin_of(uri);
  if (!origin) return Navigation::Refuse;
  if (*origin == rules.own_origin) return Navigation::Load;
  if (is_web_scheme(*origin)) {
    for (const auto& allowed : rules.frame_origins) {
      // Each listed entry is normalised too, so case or a default port in the list still matches,
      // while an entry without an origin never does.
      if (origin_of(allowed) == origin) return Navigation::Load;
    }
  }
  return outside(*origin, method);
}

Navigation decide_main_document(const NavigationRules& rules, std::string_view uri, std::string_view method) {
  const auto origin = origin_of(uri);
  if (!origin) return Navigation::Refuse;
  if (*origin == rules.own_origin) return Navigation::Load;
  return outside(*origin, method);
}

Navigation unless_unasked(Navigation verdict, bool pressed) {
  return verdict == Navigation::OpenOutside && !pressed ? Navigation::Refuse : verdict;
}

}  // namespace fw
