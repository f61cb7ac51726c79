#include "framework/download_name.h"

namespace fw {

std::string free_download_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken) {
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
  }
  if (name.empty() || name == "." || name == "..") name = "download";
  if (!taken(name)) return name;

  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  for (unsigned n = 1; n <= kMaxNumber; ++n) {
    std::string numbered = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(numbered)) return numbered;
  }
  return {};
}

}  // namespace fw
