/*
 * Turns a request path into a stored asset and its content type. serve_asset strips one trailing
 * slash, and percent_decode_lossy decodes the rest into valid UTF-8. The result is tried against
 * the table as itself, with ".html", as a folder's index.html and finally as the root index.html.
 * content_type_for then types the bytes it found: known binary signatures first, then the
 * extension of the requested path, then a check for an HTML start, else application/octet-stream.
 */
#include "framework/assets/asset_serving.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace fw {
namespace {

// Value of one hex digit in either case, or -1 so the caller keeps the '%' as written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends `bytes` to `out` as UTF-8, replacing every maximal ill-formed
// subsequence with one U+FFFD (the Unicode "substitution of maximal subparts"
// practice, as browsers and Rust's from_utf8_lossy do).
void append_utf8_lossy(std::string& out, std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    size_t need;  // continuation bytes after the lead byte
    // E0 needs A0 or more to exclude overlong forms, ED allows at most 9F to exclude surrogates,
    // F0 needs at least 90 against overlong forms, and F4 allows at most 8F to stay within
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // C0, C1, stray continuation bytes and F5 to FF can start no sequence, so each gets one
      // replacement.
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t got = 0;
    while (got < need && j < n) {
      const unsigned char c = p[j];
      const bool ok = got == 0 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++j;
      ++got;
    }
    if (got == need) {
      out.append(bytes.substr(i, j - i));
    } else {
      // A truncated or broken sequence yields one U+FFFD for its lead and the valid continuation
      // bytes read so far, and the offending byte is examined afresh: E2 82 41 gives U+FFFD then
      // 'A', while ED A0 80 gives three replacements, since A0 is already out of range after ED.
      out += kReplacement;
    }
    i = j;
  }
}

bool starts_with_bytes(std::span<const uint8_t> bytes, size_t at, std::string_view sig) {
  // The length check comes first, so a short buffer or an offset past the end is simply no match.
  return bytes.size() >= at + sig.size() && std::memcmp(bytes.data() + at, sig.data(), sig.size()) == 0;
}

// MIME type from well-known binary signatures, or nullptr.
const char* sniff_binary(std::span<const uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(b, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(b, 0, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(b, 0, "GIF87a"sv) || starts_with_bytes(b, 0, "GIF89a"sv)) return "image/gif";
  if (starts_with_bytes(b, 0, "RIFF"sv) && b.size() >= 12) {
    if (starts_with_bytes(b, 8, "WEBP"sv)) return "image/webp";
    if (starts_with_bytes(b, 8, "WAVE"sv)) return "audio/wav";
  }
  if (starts_with_bytes(b, 0, "\x00\x00\x01\x00"sv) && b.size() >= 6) return "image/vnd.microsoft.icon";
  if (starts_with_bytes(b, 0, "\x00\x01\x00\x00"sv)) return "font/ttf";
  if (starts_with_bytes(b, 0, "OTTO"sv)) return "font/otf";
  if (starts_with_bytes(b, 0, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(b, 0, "wOF2"sv)) return "font/woff2";
  if (starts_with_bytes(b, 0, "%PDF-"sv)) return "application/pdf";
  // Split so that "\x00a" is not read as one longer hex escape; the sv suffix keeps the zero byte
  // in the length, as it does for the other signatures that contain zeros.
  if (starts_with_bytes(b, 0, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with_bytes(b, 0, "ID3"sv)) return "audio/mpeg";
  // MPEG-1/2 audio layer III frame sync (11 set bits, layer bits 01).
  if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) == 0x02) return "audio/mpeg";
  // ISO media files carry "ftyp" at offset 4; the "M4A " brand at offset 8 means audio and any
  // other brand means video.
  if (starts_with_bytes(b, 4, "ftyp"sv)) {
    if (starts_with_bytes(b, 8, "M4A "sv)) return "audio/mp4";
    return "video/mp4";
  }
  if (starts_with_bytes(b, 0, "\x1A\x45\xDF\xA3"sv)) return "video/webm";
  if (starts_with_bytes(b, 0, "OggS"sv)) return "audio/ogg";
  return nullptr;
}

// The extension of the last segment of `path`, lower-cased; empty when there
// is none (a leading dot, as in "/.well-known", does not start an extension).
std::string extension_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // "/.well-known" and "/readme" give an empty extension, and "/a/b.TAR.GZ" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

const char* type_for_extension(const std::string& ext) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 33> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"cjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"xml", "application/xml"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"wasm", "application/wasm"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wav", "audio/wav"},
      {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},
      {"ogg", "audio/ogg"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"pdf", "application/pdf"},
      {"bin", "application/octet-stream"},
  }};
  // Linear scan with exact matches on the lower-cased extension; an empty extension matches no
  // row.
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return nullptr;
}

bool looks_like_html(std::span<const uint8_t> b) {
  size_t i = 0;
  // A UTF-8 byte order mark is skipped, then HTML whitespace, before the case-insensitive prefix
  // test.
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
  while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f')) ++i;
  auto starts_ci = [&](std::string_view prefix) {
    if (b.size() - i < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
      uint8_t c = b[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
      if (c != static_cast<uint8_t>(prefix[k])) return false;
    }
    return true;
  };
  return starts_ci("<!doctype html") || starts_ci("<html");
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after '%': "%4" at the end and "%zz" stay as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  std::string out;
  out.reserve(bytes.size());
  // Decoding can produce invalid UTF-8, for example "%FF", which comes out as U+FFFD, while
  // "%C3%A9" gives é.
  append_utf8_lossy(out, bytes);
  return out;
}

std::string content_type_for(std::span<const uint8_t> bytes, std::string_view requested_path) {
  // Signatures win over the extension, so PNG bytes stored under ".txt" are typed image/png.
  if (const char* type = sniff_binary(bytes)) return type;
  if (const char* type = type_for_extension(extension_of(requested_path))) return type;
  return looks_like_html(bytes) ? "text/html" : "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
  // 1. One trailing "/" goes, then percent-decoding (lossy UTF-8).
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  const std::string decoded = percent_decode_lossy(request_path);

  // 2. Empty means index.html; otherwise the leading "/" goes.
  std::string path;
  if (decoded.empty()) {
    path = "index.html";
  } else {
    path = decoded.front() == '/' ? decoded.substr(1) : decoded;
  }

  // 3. The path itself, then path.html, path/index.html, index.html.
  const std::string candidates[] = {
      "/" + path,
      "/" + path + ".html",
      "/" + path + "/index.html",
      "/index.html",
  };
  // For "/about" the keys are "/about", "/about.html", "/about/index.html" and "/index.html", and
  // the first with a body wins; if only the last one exists, its type comes from "/about", which
  // has no extension, so an HTML start makes it text/html.
  for (const std::string& key : candidates) {
    // get() is empty for an absent key and for a corrupt stream alike; both
    // move on to the next candidate.
    std::optional<AssetBytes> body = table.get(key);
    if (!body) continue;
    // 4. Typed from the bytes and from the requested path, not the fallback.
    std::string type = content_type_for(body->bytes(), "/" + path);
    return ServedAsset{key, std::move(*body), std::move(type)};
  }
  // Reached only when even "/index.html" is absent or yields no body.
  return std::nullopt;
}

}  // namespace fw
