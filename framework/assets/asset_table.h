#pragma once
// Read-only map from URL path (such as "/index.html") to a Brotli stream,
// looked up through a perfect hash. Tables are generated at build time.
#include <cstddef>
#include <cstdint>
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
  // Decompressed bytes of `key`, or nothing when absent (or the stream is corrupt).
  std::optional<std::vector<uint8_t>> get(std::string_view key) const;
};

// Decompresses a whole Brotli stream; nothing when the stream is invalid.
std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> stream);

}  // namespace fw
