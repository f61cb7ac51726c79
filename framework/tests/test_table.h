/*
 * Builds an fw::AssetTable the way the generator does. Files are compressed with Brotli once per
 * distinct content, and optional raw streams are stored unchanged. A perfect hash is built over
 * all keys, and then one entry per slot is laid out, each pointing into a stream string held by
 * this object. The table is therefore only usable while its TestTable lives, and copying is
 * deleted.
 */
#pragma once
// Asset tables for tests, built the way the generator builds one: files with
// equal content share a stream, entries sit in perfect-hash slot order.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/assets/asset_table.h"
#include "framework/assets/perfect_hash.h"

namespace fw::testing {

// Window 22 and the given quality. The output buffer is sized to the encoder's worst case plus
// slack, and then shrunk to the size the encoder reports. A failed compression is flagged through
// EXPECT_TRUE rather than stopping the test.
inline std::string compress(const std::string& data, int quality = 9) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

class TestTable {
 public:
  // `raw_streams` are stored as they are (to plant corrupt streams), with the
  // decompressed size that `raw_sizes` gives them (0 when it names none).
  explicit TestTable(const std::map<std::string, std::string>& files,
                     const std::map<std::string, std::string>& raw_streams = {},
                     const std::map<std::string, size_t>& raw_sizes = {}) {
    std::map<std::string, size_t> stream_of_content;
    std::vector<size_t> stream_of;
    for (const auto& [key, content] : files) {
      keys_.push_back(key);
      // try_emplace keeps the first stream index for each content. Two files both holding "x" map
      // to stream 0, and no second stream is compressed.
      auto [it, fresh] = stream_of_content.try_emplace(content, streams_.size());
      if (fresh) {
        streams_.push_back(compress(content));
        sizes_.push_back(content.size());
      }
      stream_of.push_back(it->second);
    }
    for (const auto& [key, stream] : raw_streams) {
      keys_.push_back(key);
      // Raw streams always get a stream of their own, even when their bytes equal another stream.
      stream_of.push_back(streams_.size());
      streams_.push_back(stream);
      const auto size = raw_sizes.find(key);
      sizes_.push_back(size == raw_sizes.end() ? 0 : size->second);
    }
    fw::Result<fw::PerfectHash> phf = fw::build_perfect_hash(keys_);
    EXPECT_TRUE(phf.ok());
    phf_ = std::move(phf.value());
    // slot_to_key gives the key index for each slot, so entries come out in slot order. Their
    // spans point into streams_, which no longer grows after this point.
    for (size_t k : phf_.slot_to_key) {
      const std::string& s = streams_[stream_of[k]];
      entries_.push_back({keys_[k], {reinterpret_cast<const uint8_t*>(s.data()), s.size()}, sizes_[stream_of[k]]});
    }
    table_.seed = phf_.seed;
    table_.displacements = phf_.displacements;
    table_.entries = entries_;
  }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;
  const fw::AssetTable& table() const { return table_; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> streams_;
  std::vector<size_t> sizes_;
  fw::PerfectHash phf_;
  std::vector<fw::AssetEntry> entries_;
  fw::AssetTable table_;
};

}  // namespace fw::testing
