#pragma once
// Build-time construction of the perfect hash used by AssetTable (hash and
// displace: buckets of about five keys, tried with growing seeds until every
// bucket finds a collision-free displacement).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/assets/asset_table.h"
#include "framework/result.h"

namespace fw {

struct PerfectHash {
  uint64_t seed = 0;
  std::vector<Displacement> displacements;
  // slot_to_key[slot] = index into the input key list.
  std::vector<size_t> slot_to_key;
};

// Fails only for duplicate keys or an empty key set.
Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace fw
