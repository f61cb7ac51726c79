// Request paths come from the page and from anything it links to: whatever the path,
// the answer is one of the table's own entries (or nothing), never a crash, and a
// percent-decoded path is valid UTF-8.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "framework/assets/asset_serving.h"
#include "framework/assets/asset_table.h"
#include "framework/assets/perfect_hash.h"
#include "fuzz_check.h"

namespace {

std::string compress(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  FUZZ_CHECK(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const uint8_t*>(data.data()),
                                   &size, reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small export: pages with and without their extension, a folder index, assets and a
// file whose name needs escaping.
struct Table {
  std::map<std::string, std::string> files = {
      {"/index.html", "<!doctype html><p>home"},
      {"/join.html", "<!doctype html><p>join"},
      {"/help/index.html", "<!doctype html><p>help"},
      {"/assets/index-a1.js", "console.log(1)"},
      {"/assets/index-a1.css", "p{}"},
      {"/assets/logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "data"},
      {"/(tabs)/circles.html", "<!doctype html><p>circles"},
      {"/über café.html", "<!doctype html><p>accents"},
  };
  std::vector<std::string> keys, streams;
  std::vector<fw::AssetEntry> entries;
  fw::PerfectHash phf;
  fw::AssetTable table;

  Table() {
    for (const auto& [key, content] : files) {
      keys.push_back(key);
      streams.push_back(compress(content));
    }
    auto built = fw::build_perfect_hash(keys);
    FUZZ_CHECK(built.ok());
    phf = std::move(built.value());
    for (size_t k : phf.slot_to_key)
      entries.push_back({keys[k], {reinterpret_cast<const uint8_t*>(streams[k].data()), streams[k].size()},
                         files.at(keys[k]).size()});
    table.seed = phf.seed;
    table.displacements = phf.displacements;
    table.entries = entries;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Table t;
  const std::string path(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(is_utf8(fw::percent_decode_lossy(path)));
  const auto served = fw::serve_asset(t.table, path);
  // index.html is always there to fall back on.
  FUZZ_CHECK(served.has_value());
  const auto file = t.files.find(served->key);
  FUZZ_CHECK(file != t.files.end());
  FUZZ_CHECK(std::string(served->body.data(), served->body.data() + served->body.size()) == file->second);
  FUZZ_CHECK(!served->content_type.empty());
  return 0;
}
