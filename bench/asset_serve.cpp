// Lookup plus decompression over the whole embedded asset table, against
// libbrotli's own one-shot decode of the same streams. Prints
//   asset-serve-mb-s: <MB (10^6 bytes) of decompressed output per second>
//   asset-serve-ratio: <that speed against BrotliDecoderDecompress into a buffer of the known size>
//   assets-compressed-bytes: <sum of the distinct compressed streams>
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "context/embedded_assets.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// One pass of serving every entry: the table's own lookup and decode.
bool serve_pass(const fw::AssetTable& table, size_t& produced, unsigned& checksum) {
  for (const fw::AssetEntry& e : table.entries) {
    std::optional<fw::AssetBytes> bytes = table.get(e.key);
    if (!bytes) {
      std::fprintf(stderr, "asset-serve: %.*s does not decompress\n", static_cast<int>(e.key.size()), e.key.data());
      return false;
    }
    produced += bytes->size();
    if (!bytes->empty()) checksum += bytes->data()[bytes->size() - 1];
  }
  return true;
}

// The same entries through libbrotli's one-shot call, each into a fresh buffer
// of its known size (as serving needs one per response): the floor to reach.
bool reference_pass(const fw::AssetTable& table, unsigned& checksum) {
  for (const fw::AssetEntry& e : table.entries) {
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[std::max<size_t>(e.size, 1)]);
    size_t size = e.size;
    if (!out || BrotliDecoderDecompress(e.compressed.size(), e.compressed.data(), &size, out.get()) !=
                    BROTLI_DECODER_RESULT_SUCCESS) {
      std::fprintf(stderr, "asset-serve: %.*s does not decompress\n", static_cast<int>(e.key.size()), e.key.data());
      return false;
    }
    if (size != 0) checksum += out[size - 1];
  }
  return true;
}

}  // namespace

int main() {
  const fw::AssetTable& table = op::embedded_assets();

  std::set<const uint8_t*> streams;
  size_t compressed = 0;
  for (const fw::AssetEntry& e : table.entries) {
    if (streams.insert(e.compressed.data()).second) compressed += e.compressed.size();
  }

  // One untimed pass of each first, so that the allocator has settled (as it
  // has in a running shell) before the clock starts.
  size_t produced = 0;
  unsigned checksum = 0;
  if (!serve_pass(table, produced, checksum) || !reference_pass(table, checksum)) return 1;

  // Alternating passes, so that a busy spell of the machine weighs on both
  // alike; each side's fastest pass counts (the least disturbed one), for at
  // least a second and 10 rounds.
  produced = 0;
  double served_s = 0, best_served = 1e9, best_reference = 1e9;
  int rounds = 0;
  const auto start = clock_type::now();
  while (rounds < 10 || seconds_since(start) < 1.0) {
    auto t = clock_type::now();
    if (!serve_pass(table, produced, checksum)) return 1;
    const double s = seconds_since(t);
    served_s += s;
    best_served = std::min(best_served, s);
    t = clock_type::now();
    if (!reference_pass(table, checksum)) return 1;
    best_reference = std::min(best_reference, seconds_since(t));
    ++rounds;
  }

  std::printf("asset-serve-mb-s: %.1f\n", produced / 1e6 / served_s);
  std::printf("asset-serve-ratio: %.3f\n", best_reference / best_served);
  std::printf("assets-compressed-bytes: %zu\n", compressed);
  return checksum == 0xFFFFFFFFu ? 2 : 0;  // keeps the work observable
}
