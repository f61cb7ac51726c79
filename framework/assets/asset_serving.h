#pragma once
// The rules by which the asset protocol answers a request path from an
// AssetTable. Pure functions, no platform code.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/asset_table.h"

namespace fw {

struct ServedAsset {
  std::string key;  // the table key that was served (after the fallback chain)
  AssetBytes body;
  std::string content_type;
};

// Percent-decodes `text`; invalid escapes stay as they are and invalid UTF-8
// in the result becomes U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// 1. drop one trailing "/", percent-decode; 2. empty -> "index.html", else drop
// the leading "/"; 3. try the path, path + ".html", path + "/index.html",
// "index.html"; 4. decompress (once, into a buffer of the entry's size) and type from the bytes and from the extension
// of the requested path. Nothing when not even index.html exists.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

// MIME type from the content (well-known signatures) and from the extension of
// `requested_path`.
std::string content_type_for(std::span<const uint8_t> bytes, std::string_view requested_path);

}  // namespace fw
