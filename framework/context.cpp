/*
 * Parses and prints semantic versions, and answers whether a qualified command is granted.
 * SemVer::parse cuts the build metadata after the first '+', then the pre-release after the first
 * '-' of what is left, and then reads exactly three dot-separated numbers; to_string writes the
 * parts back in that order. PermissionCatalogue::check splits the name at the first '|' into group
 * and command.
 */
#include "framework/context.h"

#include <algorithm>
#include <charconv>

namespace fw {

namespace {
bool parse_number(std::string_view part, uint64_t& out) {
  // Rejects empty parts and leading zeros ("01"), while a lone "0" passes; from_chars fails above
  // the uint64 range and must consume the whole part, so "1a" fails.
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
  auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
  return ec == std::errc() && p == part.data() + part.size();
}

// Dot-separated identifiers, each non-empty and made of std::isalnum characters or '-': "rc.1"
// passes, while "rc..1" and a trailing dot fail.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    std::string_view id = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (id.empty()) return false;
    for (char c : id)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}
}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  // The '+' is cut first, so a '-' inside build metadata, as in "1.0.0+build-7", is not taken for
  // a pre-release.
  if (auto plus = core.find('+'); plus != core.npos) {
    v.build = std::string(core.substr(plus + 1));
    if (!valid_identifiers(v.build)) return error("invalid build metadata in version " + std::string(text));
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != core.npos) {
    v.pre = std::string(core.substr(dash + 1));
    if (!valid_identifiers(v.pre)) return error("invalid pre-release in version " + std::string(text));
    core = core.substr(0, dash);
  }
  uint64_t* parts[3] = {&v.major, &v.minor, &v.patch};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t dot = core.find('.', start);
    bool last = i == 2;
    if (last != (dot == core.npos)) return error("invalid version " + std::string(text));
    std::string_view part = core.substr(start, last ? core.npos : dot - start);
    if (!parse_number(part, *parts[i])) return error("invalid version " + std::string(text));
    start = dot + 1;
  }
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

PermissionCatalogue::Access PermissionCatalogue::check(std::string_view qualified) const {
  auto bar = qualified.find('|');
  // A name without '|', a group that no manifest names, or a command the group does not list gives
  // Unknown; only a listed command is Allowed or Denied, by the granted set.
  if (bar == qualified.npos) return Access::Unknown;
  std::string_view group = qualified.substr(0, bar);
  std::string_view command = qualified.substr(bar + 1);
  // The first manifest with a matching name decides; later ones of the same name are never
  // consulted.
  for (const auto& m : manifests) {
    if (m.name != group) continue;
    if (std::find(m.commands.begin(), m.commands.end(), command) == m.commands.end())
      return Access::Unknown;
    return granted.count(std::string(qualified)) ? Access::Allowed : Access::Denied;
  }
  return Access::Unknown;
}

}  // namespace fw
