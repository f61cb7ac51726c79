/*
 * Builds the hash-and-displace table that phf_slot reads back. build_perfect_hash vets the keys
 * and feeds try_seed seeds from a fixed splitmix64 sequence until one places every key. try_seed
 * buckets keys by g and searches each bucket for a displacement pair that sends all its keys to
 * free, distinct slots, so the same key list always yields the same table.
 */
#include "framework/assets/perfect_hash.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "framework/assets/siphash.h"

namespace fw {
namespace {

constexpr size_t kKeysPerBucket = 5;
constexpr int kMaxSeeds = 1000;
// Fixed start of the seed sequence, so that the same key set always gives the
// same table.
constexpr uint64_t kSeedStart = 0x0b5e55ed'a55e7ab1ULL;

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

struct KeyHash {
  uint32_t g, f1, f2;
};

std::optional<PerfectHash> try_seed(uint64_t seed, const std::vector<std::string>& keys) {
  const size_t n = keys.size();
  // Rounds up: 12 keys give (12 + 4) / 5 = 3 buckets, and phf_slot later takes g modulo the
  // displacement count, which is this bucket count.
  const size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<KeyHash> hashes(n);
  std::vector<std::vector<size_t>> buckets(bucket_count);
  for (size_t i = 0; i < n; ++i) {
    const Hash128 h = siphash13_128(
        0, seed, {reinterpret_cast<const uint8_t*>(keys[i].data()), keys[i].size()});
    hashes[i] = {static_cast<uint32_t>(h.low >> 32), static_cast<uint32_t>(h.low),
                 static_cast<uint32_t>(h.high)};
    buckets[hashes[i].g % bucket_count].push_back(i);
  }

  std::vector<size_t> order(bucket_count);
  for (size_t i = 0; i < bucket_count; ++i) order[i] = i;
  // Largest buckets go first, while most slots are still free; the stable sort keeps equal sizes
  // in index order so the result stays deterministic.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  constexpr size_t kFree = static_cast<size_t>(-1);
  std::vector<size_t> slot_to_key(n, kFree);
  std::vector<uint64_t> tried(n, 0);  // generation in which a slot was claimed tentatively
  uint64_t generation = 0;
  std::vector<Displacement> displacements(bucket_count, Displacement{0, 0});
  std::vector<size_t> placed;

  for (size_t b : order) {
    const std::vector<size_t>& bucket = buckets[b];
    if (bucket.empty()) continue;
    bool found = false;
    for (uint32_t d1 = 0; d1 < n && !found; ++d1) {
      for (uint32_t d2 = 0; d2 < n && !found; ++d2) {
        // A fresh generation per (d1, d2) attempt marks the slots this attempt claims without
        // clearing the array, and catches two keys of one bucket landing on the same slot.
        ++generation;
        placed.clear();
        bool ok = true;
        for (size_t key : bucket) {
          const KeyHash& h = hashes[key];
          // The cast keeps the sum modulo 2^32 before the modulo n, as phf_slot computes it, so
          // lookups land in the slot chosen here.
          const size_t slot = static_cast<uint32_t>(d2 + h.f1 * d1 + h.f2) % n;
          if (slot_to_key[slot] != kFree || tried[slot] == generation) {
            ok = false;
            break;
          }
          tried[slot] = generation;
          placed.push_back(slot);
        }
        if (!ok) continue;
        for (size_t i = 0; i < bucket.size(); ++i) slot_to_key[placed[i]] = bucket[i];
        displacements[b] = {d1, d2};
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return PerfectHash{seed, std::move(displacements), std::move(slot_to_key)};
}

}  // namespace

Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  // An empty set would make bucket_count zero, and equal keys hash alike and could never get
  // distinct slots, so both are refused before any seed is tried.
  if (keys.empty()) return error("perfect hash: no keys");
  std::unordered_set<std::string_view> seen;
  seen.reserve(keys.size());
  for (const std::string& key : keys) {
    if (!seen.insert(key).second) return error("perfect hash: duplicate key \"" + key + "\"");
  }

  uint64_t state = kSeedStart;
  for (int attempt = 0; attempt < kMaxSeeds; ++attempt) {
    // Each call advances the state, so every attempt uses a new seed.
    if (auto table = try_seed(splitmix64(state), keys)) return std::move(*table);
  }
  return error("perfect hash: no collision-free table found for " +
               std::to_string(keys.size()) + " keys");
}

}  // namespace fw
