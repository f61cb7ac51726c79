#pragma once
// The name a saved file gets in the download folder. A page names its file
// (a record's title, say), and two files of one name must both be kept: the
// second never replaces the first, it is numbered as browsers number it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fw {

inline constexpr unsigned kMaxNumber = 9999;
// The longest file name the file systems take, in bytes.
inline constexpr size_t kMaxNameBytes = 255;

// `suggested` itself when `taken` says it is free, else "stem (1).ext",
// "stem (2).ext" and so on up to kMaxNumber (the extension is what follows the
// last dot that is not the first character); "" when every one is taken. Path
// separators and control characters become "_"; an empty name, "." and ".."
// become "download". A name longer than kMaxNameBytes loses the end of its stem
// (whole characters) so that it fits with its number and extension.
std::string free_download_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken);

}  // namespace fw
