#pragma once
// Read-only map from URL path (such as "/index.html") to a Brotli stream,
// looked up through a perfect hash. Tables are generated at build time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fw {

struct Displacement {
  uint32_t d1;
  uint32_t d2;
};

struct AssetEntry {
  std::string_view key;               // leading "/", "/" separated, case-sensitive
  std::span<const uint8_t> compressed;  // Brotli stream
  size_t size = 0;                    // bytes the stream decompresses to
};

// Decompressed bytes in a buffer of exactly their size, never zeroed first:
// the decoder writes every byte. Movable only.
class AssetBytes {
 public:
  AssetBytes() = default;
  // A buffer of `size` bytes, or an empty object (`ok()` false) when that
  // much memory cannot be had.
  static AssetBytes allocate(size_t size);

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }
  // Gives the buffer away; the new owner frees it with delete[].
  uint8_t* release() {
    size_ = 0;
    return data_.release();
  }

  friend bool operator==(const AssetBytes& a, std::span<const uint8_t> b);
  friend bool operator==(const AssetBytes& a, const AssetBytes& b) { return a == b.bytes(); }
  friend bool operator==(const AssetBytes& a, const std::vector<uint8_t>& b) {
    return a == std::span<const uint8_t>(b);
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// The perfect-hash slot of a key: SipHash-1-3/128 with keys (0, seed) over the
// key's bytes; g, f1 from the low word, f2 from the high word; the pair
// displacements[g % pairs] gives (d2 + f1 * d1 + f2) mod 2^32 mod entry_count.
size_t phf_slot(uint64_t seed, std::span<const Displacement> displacements,
                size_t entry_count, std::string_view key);

struct AssetTable {
  uint64_t seed = 0;
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;
  // Hashes ('sha256-...') of the inline scripts of the stored pages, which
  // the content security policy allows.
  std::span<const std::string_view> global_script_hashes;
  // Per-page script hashes: always empty here, so no storage is reserved.

  // The entry stored for `key`, or nullptr when the key is not in the table.
  const AssetEntry* find(std::string_view key) const;
  // Decompressed bytes of `key`, or nothing when absent (or the stream is
  // corrupt, or does not decompress to the entry's stored size).
  std::optional<AssetBytes> get(std::string_view key) const;
};

// Decompresses a whole Brotli stream that must give exactly `size` bytes, in
// one pass into a buffer of that size. Nothing when the stream is invalid,
// truncated, followed by other bytes, or longer or shorter than `size`: a
// wrong size is refused, never written past.
std::optional<AssetBytes> brotli_decompress(std::span<const uint8_t> stream, size_t size);

}  // namespace fw
