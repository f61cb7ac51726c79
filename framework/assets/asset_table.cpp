#include "framework/assets/asset_table.h"

#include <brotli/decode.h>

#include <cstring>
#include <new>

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

std::optional<AssetBytes> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->compressed, entry->size);
}

AssetBytes AssetBytes::allocate(size_t size) {
  AssetBytes out;
  // Default-initialised: no zeroing of bytes the decoder is about to write.
  out.data_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (out.data_) out.size_ = size;
  return out;
}

bool operator==(const AssetBytes& a, std::span<const uint8_t> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

std::optional<AssetBytes> brotli_decompress(std::span<const uint8_t> stream, size_t size) {
  AssetBytes out = AssetBytes::allocate(size);
  if (!out.data()) return std::nullopt;  // a size no memory holds: a corrupt table
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  // One call with all the input and all the room the stream may fill: the
  // decoder writes straight into the result, never beyond `size` bytes.
  size_t avail_in = stream.size();
  const uint8_t* next_in = stream.data();
  size_t avail_out = size;
  uint8_t* next_out = out.data();
  const BrotliDecoderResult result =
      BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
  BrotliDecoderDestroyInstance(state);
  // Only a complete stream of exactly `size` bytes with nothing after it
  // counts: a longer one ends in NEEDS_MORE_OUTPUT, a truncated one in
  // NEEDS_MORE_INPUT, a shorter one leaves room, a malformed one is ERROR.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || avail_out != 0) return std::nullopt;
  return out;
}

}  // namespace fw
