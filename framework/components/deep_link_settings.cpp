/*
 * Reads and checks the deep-link URL schemes from the plugin settings and matches a one-link
 * command line against them.
 */
#include "framework/components/deep_link_settings.h"

#include <glib.h>

#include "framework/components/deep_link.h"
#include "framework/url.h"

namespace fw {
namespace {

// The scheme ends up in file names and MIME types of the handler
// registration, so only what a URL scheme may hold is let through.
bool valid_scheme(const std::string& scheme) {
  // The first character must be a letter, then only letters, digits, '+', '-' or '.'; for example
  // "web+app" passes and "2app" does not.
  if (scheme.empty() || !g_ascii_isalpha(scheme.front())) return false;
  for (char c : scheme)
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& plugins) {
  const auto settings = plugins.find(DeepLink::kName);
  // Any missing or non-object level means no schemes, not an error.
  if (settings == plugins.end() || !settings->is_object()) return std::vector<std::string>{};
  const auto desktop = settings->find("desktop");
  if (desktop == settings->end() || !desktop->is_object()) return std::vector<std::string>{};
  const auto entry = desktop->find("schemes");
  if (entry == desktop->end()) return std::vector<std::string>{};

  // A single text such as "myapp" is treated as ["myapp"].
  const nlohmann::json list = entry->is_string() ? nlohmann::json::array({*entry}) : *entry;
  if (!list.is_array()) return error("deep-link schemes must be a text or a list of texts");
  std::vector<std::string> schemes;
  for (const auto& item : list) {
    if (!item.is_string()) return error("deep-link schemes must be a text or a list of texts");
    std::string scheme = item.get<std::string>();
    if (!valid_scheme(scheme)) return error("not a URL scheme: \"" + scheme + "\"");
    // Stored lowercased; matching in accept_link ignores case anyway.
    for (char& c : scheme) c = g_ascii_tolower(c);
    schemes.push_back(std::move(scheme));
  }
  return schemes;
}

std::optional<std::string> accept_link(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes) {
  // Exactly the program path plus one argument; any other argument count is not a link.
  if (args.size() != 2) return std::nullopt;
  auto url = parse_url(args[1]);
  if (!url) return std::nullopt;
  for (const auto& scheme : schemes)
    if (g_ascii_strcasecmp(scheme.c_str(), url->scheme.c_str()) == 0) return url->href;
  return std::nullopt;
}

}  // namespace fw
