#include "framework/assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>

#include "framework/assets/siphash.h"

namespace fw {

size_t phf_slot(uint64_t seed, std::span<const Displacement> displacements,
                size_t entry_count, std::string_view key) {
  const Hash128 h = siphash13_128(
      0, seed, {reinterpret_cast<const uint8_t*>(key.data()), key.size()});
  const uint32_t g = static_cast<uint32_t>(h.low >> 32);
  const uint32_t f1 = static_cast<uint32_t>(h.low);
  const uint32_t f2 = static_cast<uint32_t>(h.high);
  const Displacement& d = displacements[g % displacements.size()];
  const uint32_t index = d.d2 + f1 * d.d1 + f2;  // wraps modulo 2^32
  return index % entry_count;
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (entries.empty() || displacements.empty()) return nullptr;
  const AssetEntry& entry = entries[phf_slot(seed, displacements, entries.size(), key)];
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<uint8_t>> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->compressed);
}

std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;

  // The decoder writes into its own ring buffer and hands the output over in
  // pieces (BrotliDecoderTakeOutput): one copy into the result and no zeroing
  // of a guessed buffer, measurably faster than decoding into a resized vector.
  std::vector<uint8_t> out;
  out.reserve(std::max<size_t>(stream.size() * 4, 4096));  // text compresses about 4:1
  size_t avail_in = stream.size();
  const uint8_t* next_in = stream.data();
  BrotliDecoderResult result;
  for (;;) {
    size_t avail_out = 0;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, nullptr, nullptr);
    size_t size = 0;
    while (const uint8_t* piece = BrotliDecoderTakeOutput(state, &size)) {
      if (size == 0) break;
      out.insert(out.end(), piece, piece + size);
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
  }
  BrotliDecoderDestroyInstance(state);
  // Only a complete stream with nothing after it counts: a truncated stream
  // ends in NEEDS_MORE_INPUT, a malformed one in ERROR.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace fw
