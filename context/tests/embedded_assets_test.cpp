#include "context/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
    std::optional<fw::AssetBytes> bytes = table.get(entry.key);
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

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The heartbeat samples for the native sample player: one file each under the
// audio folder, named with a content hash, 16-bit PCM mono at 48 kHz.
TEST(EmbeddedAssets, HeartbeatSamplesArePcmWavesOfTheirLength) {
  const fw::AssetTable& table = op::embedded_assets();
  const std::pair<std::string_view, uint32_t> samples[] = {{"heartbeat-lub", 800}, {"heartbeat-dub", 560}};
  for (const auto& [name, ms] : samples) {
    SCOPED_TRACE(std::string(name));
    const std::string prefix = "/assets/assets/audio/" + std::string(name) + ".";
    std::vector<std::string_view> keys;
    for (const fw::AssetEntry& entry : table.entries) {
      if (entry.key.starts_with(prefix) && entry.key.ends_with(".wav")) keys.push_back(entry.key);
    }
    ASSERT_EQ(keys.size(), 1u);
    const std::string_view hash = keys[0].substr(prefix.size(), keys[0].size() - prefix.size() - 4);
    EXPECT_GE(hash.size(), 8u);
    for (char c : hash) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << hash;

    const fw::AssetBytes served = table.get(keys[0]).value();
    const std::vector<uint8_t> wav(served.data(), served.data() + served.size());
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(u32_at(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(wav, 16), 16u);     // plain PCM format chunk
    EXPECT_EQ(u16_at(wav, 20), 1u);      // PCM
    EXPECT_EQ(u16_at(wav, 22), 1u);      // mono
    EXPECT_EQ(u32_at(wav, 24), 48000u);  // samples per second
    EXPECT_EQ(u32_at(wav, 28), 96000u);  // bytes per second
    EXPECT_EQ(u16_at(wav, 32), 2u);      // bytes per frame
    EXPECT_EQ(u16_at(wav, 34), 16u);     // bits per sample
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32_at(wav, 40), 48u * ms * 2);
    EXPECT_EQ(wav.size(), 44u + 48u * ms * 2);

    // A sound, not silence, and one that has died away before it ends.
    int peak = 0, last = 0;
    for (size_t at = 44; at + 1 < wav.size(); at += 2) {
      const int v = std::abs(static_cast<int16_t>(u16_at(wav, at)));
      peak = std::max(peak, v);
      if (at + 2 >= wav.size()) last = v;
    }
    EXPECT_GT(peak, 8000);
    EXPECT_EQ(last, 0);
  }
}

}  // namespace
