#include "context/embedded_assets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "framework/assets/asset_serving.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every key of the generated table sits at its own perfect-hash slot and
// decompresses to the bytes of its file in the exported folder; every file of
// the folder is in the table.
TEST(EmbeddedAssets, EveryFileAtItsSlotAndIntact) {
  const fw::AssetTable& table = op::embedded_assets();
  ASSERT_FALSE(table.entries.empty());
  EXPECT_EQ(table.displacements.size(), (table.entries.size() + 4) / 5);

  std::set<std::string> keys;
  for (size_t slot = 0; slot < table.entries.size(); ++slot) {
    const fw::AssetEntry& entry = table.entries[slot];
    SCOPED_TRACE(std::string(entry.key));
    ASSERT_EQ(entry.key.front(), '/');
    EXPECT_TRUE(keys.insert(std::string(entry.key)).second);
    EXPECT_EQ(fw::phf_slot(table.seed, table.displacements, table.entries.size(), entry.key), slot);
    EXPECT_EQ(table.find(entry.key), &entry);
    std::optional<std::vector<uint8_t>> bytes = table.get(entry.key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_file(fs::path(WEB_BUILD_DIR) / std::string(entry.key.substr(1))));
  }

  // The folder's files (symbolic links out of the folder are not packed).
  const std::string root = fs::canonical(WEB_BUILD_DIR).string() + "/";
  size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(WEB_BUILD_DIR)) {
    files += f.is_regular_file() && fs::canonical(f.path()).string().starts_with(root);
  }
  EXPECT_EQ(keys.size(), files);

  ASSERT_TRUE(keys.count("/index.html"));
  EXPECT_EQ(table.find("/index.htm"), nullptr);
  EXPECT_EQ(table.find("index.html"), nullptr);
  EXPECT_EQ(fw::serve_asset(table, "/")->body, table.get("/index.html").value());
  EXPECT_EQ(fw::serve_asset(table, "/no/such/route")->key, "/index.html");
}

// Each global script hash reads 'sha256-<44 Base64 characters>', no duplicates.
TEST(EmbeddedAssets, ScriptHashesAreCspSha256Sources) {
  const fw::AssetTable& table = op::embedded_assets();
  std::set<std::string_view> seen;
  for (std::string_view h : table.global_script_hashes) {
    SCOPED_TRACE(std::string(h));
    ASSERT_EQ(h.size(), 53u);
    EXPECT_EQ(h.substr(0, 8), "'sha256-");
    EXPECT_EQ(h.back(), '\'');
    EXPECT_EQ(h[51], '=');  // 32 bytes: 43 characters and one pad
    for (char c : h.substr(8, 43)) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') << c;
    }
    EXPECT_TRUE(seen.insert(h).second);
  }
}

}  // namespace
