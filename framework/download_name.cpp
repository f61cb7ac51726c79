#include "framework/download_name.h"

namespace fw {

namespace {

// Longer is no extension but part of the name, and is shortened with it.
constexpr size_t kMaxExtensionBytes = 32;

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string_view cut(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string free_download_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken) {
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
  }
  if (name.empty() || name == "." || name == "..") name = "download";

  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  const std::string_view stem = has_extension ? std::string_view(name).substr(0, dot) : std::string_view(name);
  const std::string extension = has_extension ? name.substr(dot) : "";
  // A longer name is refused by the file system, and the file would not be written at all.
  const auto fitted = [&stem](const std::string& tail) { return std::string(cut(stem, kMaxNameBytes - tail.size())) + tail; };

  if (std::string whole = fitted(extension); !taken(whole)) return whole;
  for (unsigned n = 1; n <= kMaxNumber; ++n) {
    std::string numbered = fitted(" (" + std::to_string(n) + ")" + extension);
    if (!taken(numbered)) return numbered;
  }
  return {};
}

}  // namespace fw
