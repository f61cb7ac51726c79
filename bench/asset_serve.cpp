// Lookup plus decompression over the whole embedded asset table, repeated for
// at least a second. Prints
//   asset-serve-mb-s: <MB (10^6 bytes) of decompressed output per second>
//   assets-compressed-bytes: <sum of the distinct compressed streams>
#include <chrono>
#include <cstdio>
#include <set>

#include "context/embedded_assets.h"

int main() {
  const fw::AssetTable& table = op::embedded_assets();
  using clock = std::chrono::steady_clock;

  std::set<const uint8_t*> streams;
  size_t compressed = 0;
  for (const fw::AssetEntry& e : table.entries) {
    if (streams.insert(e.compressed.data()).second) compressed += e.compressed.size();
  }

  // One untimed pass first, so that the allocator has settled (as it has in a
  // running shell) before the clock starts.
  for (const fw::AssetEntry& e : table.entries) (void)table.get(e.key);

  size_t produced = 0;
  unsigned checksum = 0;
  const auto start = clock::now();
  double seconds = 0;
  do {
    for (const fw::AssetEntry& e : table.entries) {
      std::optional<std::vector<uint8_t>> bytes = table.get(e.key);
      if (!bytes) {
        std::fprintf(stderr, "asset-serve: %.*s does not decompress\n", static_cast<int>(e.key.size()),
                     e.key.data());
        return 1;
      }
      produced += bytes->size();
      if (!bytes->empty()) checksum += bytes->back();
    }
    seconds = std::chrono::duration<double>(clock::now() - start).count();
  } while (seconds < 1.0);

  std::printf("asset-serve-mb-s: %.1f\n", produced / 1e6 / seconds);
  std::printf("assets-compressed-bytes: %zu\n", compressed);
  return checksum == 0xFFFFFFFFu ? 2 : 0;  // keeps the work observable
}
