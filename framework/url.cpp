/*
 * Parses absolute URLs of non-special schemes into a lowercase scheme and a serialised href.
 * parse_url checks UTF-8, trims the text and strips tabs and newlines, reads the scheme, then
 * splits off the query and fragment. What remains is an authority with a path, a path starting
 * with '/', or an opaque path. Each part is percent-encoded with its own character set, dot
 * segments are resolved by parse_path, and any rejected part makes the whole URL nullopt.
 */
#include "framework/url.h"

#include <glib.h>

#include <array>
#include <vector>

namespace fw {
namespace {

using CharSet = bool (*)(unsigned char);

// Every byte above 0x7E is included, so DEL and each byte of a multi-byte UTF-8 character get
// encoded: "é" (C3 A9) becomes "%C3%A9".
bool c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
bool fragment_set(unsigned char c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool query_set(unsigned char c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool path_set(unsigned char c) {
  return query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
bool userinfo_set(unsigned char c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}
bool forbidden_host(unsigned char c) {
  // The length 17 is given explicitly because the text begins with a NUL. Building the view from a
  // plain char pointer would stop there and leave it empty.
  static constexpr std::string_view kForbidden{"\0\t\n\r #/:<>?@[\\]^|", 17};
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Each byte in the set becomes three characters with uppercase hex, so a space under path_set
// becomes "%20". Other bytes are copied unchanged.
std::string encode(std::string_view text, CharSet in_set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (in_set(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_special(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> kSpecial{"ftp", "file", "http", "https", "ws", "wss"};
  for (auto s : kSpecial)
    if (scheme == s) return true;
  return false;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}
// Compared without regard to case, so "%2E" and "%2e" count as a dot.
bool single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// The text between the slash after the authority (or scheme) and the query.
std::vector<std::string> parse_path(std::string_view text) {
  std::vector<std::string> path;
  size_t start = 0;
  for (;;) {
    size_t slash = text.find('/', start);
    bool last = slash == std::string_view::npos;
    // A trailing '/' leaves a final empty piece. That piece is pushed as an empty segment, which
    // keeps the trailing slash.
    std::string_view piece = text.substr(start, last ? std::string_view::npos : slash - start);
    // ".." removes the previous segment and never underflows. At the end it leaves an empty
    // segment: "a/b/.." gives ["a", ""], which serialises as "/a/".
    if (double_dot(piece)) {
      if (!path.empty()) path.pop_back();
      if (last) path.emplace_back();
    } else if (single_dot(piece)) {
      if (last) path.emplace_back();
    } else {
      path.push_back(encode(piece, path_set));
    }
    if (last) break;
    start = slash + 1;
  }
  return path;
}

struct Authority {
  std::string userinfo;  // serialised with its '@', or empty
  std::string host;
  std::string port;      // serialised with its ':', or empty
};

std::optional<Authority> parse_authority(std::string_view text) {
  Authority out;
  // Splits at the last '@', so earlier ones stay in the userinfo and are encoded: "a@b@h" gives
  // the user "a%40b" and the host "h".
  size_t at = text.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userinfo = text.substr(0, at);
    text.remove_prefix(at + 1);
    if (text.empty()) return std::nullopt;
    size_t colon = userinfo.find(':');
    std::string user = encode(userinfo.substr(0, colon), userinfo_set);
    std::string password =
        colon == std::string_view::npos ? "" : encode(userinfo.substr(colon + 1), userinfo_set);
    // An empty user and password drop the userinfo and its '@' altogether, so "@h" serialises as
    // "h". An empty password drops only the colon: "u:@h" becomes "u@h".
    if (!user.empty() || !password.empty())
      out.userinfo = user + (password.empty() ? "" : ":" + password) + "@";
  }
  // Bracketed IPv6 hosts are refused.
  if (!text.empty() && text.front() == '[') return std::nullopt;
  size_t colon = text.find(':');
  std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    // A port with no host, such as ":80", is rejected.
    if (host.empty()) return std::nullopt;
    std::string_view digits = text.substr(colon + 1);
    // An empty port is dropped, so "h:" serialises as "h".
    if (!digits.empty()) {
      unsigned long port = 0;
      for (char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        port = port * 10 + static_cast<unsigned long>(c - '0');
        // The port is checked after every digit, so it cannot overflow. Leading zeros vanish
        // through to_string: "0080" becomes ":80".
        if (port > 65535) return std::nullopt;
      }
      out.port = ":" + std::to_string(port);
    }
  }
  for (unsigned char c : host)
    if (forbidden_host(c)) return std::nullopt;
  // The host is not lowercased. Only controls and non-ASCII bytes are encoded.
  out.host = encode(host, c0_control_set);
  return out;
}

// Strips leading and trailing bytes up to 0x20 (controls and space), then removes every tab, LF
// and CR inside the text.
std::string preprocess(std::string_view input) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view raw) {
  // Validated on the raw input, before any trimming.
  if (!g_utf8_validate_len(raw.data(), raw.size(), nullptr)) return std::nullopt;
  std::string text = preprocess(raw);
  std::string_view rest = text;

  size_t colon = rest.find(':');
  // The scheme must be non-empty and start with a letter.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(rest.front())) return std::nullopt;
  ParsedUrl url;
  for (char c : rest.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    url.scheme += g_ascii_tolower(c);
  }
  // Checked after lowercasing, so "HTTP:" is refused as well.
  if (is_special(url.scheme)) return std::nullopt;
  rest.remove_prefix(colon + 1);

  // The tail keeps its leading '?' or '#', which is used below to tell the query from the
  // fragment.
  size_t tail_at = rest.find_first_of("?#");
  std::string_view tail = tail_at == std::string_view::npos ? "" : rest.substr(tail_at);
  rest = rest.substr(0, tail_at);

  url.href = url.scheme + ":";
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    auto authority = parse_authority(rest.substr(0, slash));
    if (!authority) return std::nullopt;
    url.href += "//" + authority->userinfo + authority->host + authority->port;
    if (slash != std::string_view::npos)
      for (const auto& segment : parse_path(rest.substr(slash + 1))) url.href += "/" + segment;
  } else if (rest.starts_with("/")) {
    // For example, "x:/.//a" gives the path ["", "a"] and serialises back as "x:/.//a".
    auto path = parse_path(rest.substr(1));
    // Without a host, "//" would read back as an authority.
    if (path.size() > 1 && path.front().empty()) url.href += "/.";
    for (const auto& segment : path) url.href += "/" + segment;
  } else {
    // An opaque path encodes only controls and non-ASCII bytes, so spaces and other characters
    // stay as they are.
    url.href += encode(rest, c0_control_set);
  }

  if (tail.starts_with("?")) {
    size_t hash = tail.find('#');
    // The query runs from after '?' up to the first '#'. The count is hash - 1 because substr
    // starts at offset 1.
    url.href += "?" + encode(tail.substr(1, hash == std::string_view::npos ? hash : hash - 1), query_set);
    tail = hash == std::string_view::npos ? "" : tail.substr(hash);
  }
  // The fragment keeps any further '#' characters as they are.
  if (tail.starts_with("#")) url.href += "#" + encode(tail.substr(1), fragment_set);
  return url;
}

}  // namespace fw
