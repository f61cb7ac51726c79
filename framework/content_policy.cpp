/*
 * Builds the policy header from the ordered directive list that allow() fills. allow() merges
 * sources into a directive that already exists or appends a new one at the end. header() joins
 * each directive's name and sources with spaces and the directives with "; ".
 */
#include "framework/content_policy.h"

#include <algorithm>

namespace fw {

namespace {

// A token is non-empty and has no byte at or below space (0x20), no DEL (0x7f), no ';' and no ',';
// bytes above 0x7f pass.
bool is_token(std::string_view text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == ';' || c == ',';
  });
}

}  // namespace

ContentSecurityPolicy& ContentSecurityPolicy::allow(std::string_view directive,
                                                    std::initializer_list<std::string_view> sources) {
  auto it = std::find_if(directives_.begin(), directives_.end(), [&](const auto& d) { return d.first == directive; });
  if (it == directives_.end()) it = directives_.insert(directives_.end(), {std::string(directive), {}});
  for (auto source : sources) {
    // Duplicate sources are skipped: calling allow("img-src", {"'self'"}) twice keeps one 'self'.
    if (std::find(it->second.begin(), it->second.end(), source) == it->second.end()) it->second.emplace_back(source);
  }
  return *this;
}

std::string ContentSecurityPolicy::header(std::span<const std::string_view> script_hashes) const {
  std::string out;
  for (const auto& [name, sources] : directives_) {
    // A directive whose name is not a token is dropped whole, hashes included; one whose sources
    // all fail is still written as its bare name.
    if (!is_token(name)) continue;
    std::string directive = name;
    auto add = [&](std::string_view source) {
      if (is_token(source)) directive.append(" ").append(source);
    };
    for (const auto& source : sources) add(source);
    if (name == "script-src")
      for (auto hash : script_hashes) add(hash);
    if (!out.empty()) out += "; ";
    out += directive;
  }
  return out;
}

}  // namespace fw
