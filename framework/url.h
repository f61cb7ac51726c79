#pragma once
// Absolute URLs of non-special schemes (custom schemes such as app links),
// parsed and serialised the way the URL Standard does it, so that a text we
// hand to a page compares equal to the page's own `new URL(text).href`.
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct ParsedUrl {
  std::string scheme;  // lowercase
  std::string href;    // the serialisation
};

// Nothing for relative references, invalid URLs, text that is not UTF-8, the
// special schemes (http, https, ws, wss, ftp, file) and IPv6 hosts: link
// handling needs none of them, and refusing is safer than guessing.
std::optional<ParsedUrl> parse_url(std::string_view input);

}  // namespace fw
