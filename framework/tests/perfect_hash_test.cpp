/*
 * Checks build_perfect_hash and the lookup that uses its result. A build yields a seed, one
 * displacement pair per five keys and slot_to_key, a permutation giving the key index stored at
 * each slot. The tests lay entries out in slot order in an AssetTable, then check that phf_slot
 * and find agree with that layout. They also check that builds are reproducible, that duplicate
 * and empty key sets are refused, and that the slot formula matches siphash13_128 step by step.
 */
#include "framework/assets/perfect_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/assets/asset_table.h"
#include "framework/assets/siphash.h"

namespace {

// Paths shaped like the web client's export: route pages, bundles, images.
std::vector<std::string> sample_keys(size_t n) {
  // Five fixed keys with brackets and parentheses come first, so any n below 5 still returns all
  // five.
  std::vector<std::string> keys{"/index.html", "/join.html", "/join/[token].html",
                                "/(tabs)/circles.html", "/circle/[id]/edit.html"};
  // i % 4 cycles through four path shapes, and the loop stops as soon as the vector reaches n
  // keys.
  for (size_t i = 0; keys.size() < n; ++i) {
    switch (i % 4) {
      case 0: keys.push_back("/route" + std::to_string(i) + ".html"); break;
      case 1: keys.push_back("/_expo/static/js/web/chunk-" + std::to_string(i) + ".js"); break;
      case 2: keys.push_back("/assets/icon" + std::to_string(i) + "@2x.png"); break;
      default: keys.push_back("/dir" + std::to_string(i) + "/index.html"); break;
    }
  }
  return keys;
}

TEST(PerfectHash, EveryKeyAtItsOwnSlotAndForeignKeysAbsent) {
  const std::vector<std::string> keys = sample_keys(300);
  fw::Result<fw::PerfectHash> phf = fw::build_perfect_hash(keys);
  ASSERT_TRUE(phf.ok()) << phf.error();
  // The bucket count rounds up: (300 + 4) / 5 = 60 pairs.
  EXPECT_EQ(phf->displacements.size(), (keys.size() + 4) / 5);
  ASSERT_EQ(phf->slot_to_key.size(), keys.size());
  // Equal set size means no slot repeats a key index, so slot_to_key is a permutation.
  EXPECT_EQ(std::set<size_t>(phf->slot_to_key.begin(), phf->slot_to_key.end()).size(), keys.size());

  std::vector<fw::AssetEntry> entries;
  // Entry s holds the key slot_to_key[s], which is the order find expects.
  for (size_t k : phf->slot_to_key) entries.push_back({keys[k], {}, 0});
  fw::AssetTable table;
  table.seed = phf->seed;
  table.displacements = phf->displacements;
  table.entries = entries;

  for (size_t slot = 0; slot < entries.size(); ++slot) {
    const std::string& key = keys[phf->slot_to_key[slot]];
    EXPECT_EQ(fw::phf_slot(table.seed, table.displacements, entries.size(), key), slot) << key;
    EXPECT_EQ(table.find(key), &entries[slot]) << key;
  }
  // These near misses may hash onto occupied slots, so find must compare the stored key, not trust
  // the slot alone.
  for (const char* foreign : {"/index.htm", "index.html", "/INDEX.HTML", "/index.html/", "", "/",
                              "/join/%5Btoken%5D.html", "/route0.htm"}) {
    EXPECT_EQ(table.find(foreign), nullptr) << foreign;
  }
}

TEST(PerfectHash, ReproducibleAndFiveKeysPerBucket) {
  const std::vector<std::string> keys = sample_keys(120);
  fw::Result<fw::PerfectHash> a = fw::build_perfect_hash(keys);
  fw::Result<fw::PerfectHash> b = fw::build_perfect_hash(keys);
  ASSERT_TRUE(a.ok() && b.ok());
  // (120 + 4) / 5 = 24 buckets.
  EXPECT_EQ(a->displacements.size(), 24u);
  EXPECT_EQ(a->seed, b->seed);
  EXPECT_EQ(a->slot_to_key, b->slot_to_key);
  ASSERT_EQ(a->displacements.size(), b->displacements.size());
  for (size_t i = 0; i < a->displacements.size(); ++i) {
    EXPECT_EQ(a->displacements[i].d1, b->displacements[i].d1);
    EXPECT_EQ(a->displacements[i].d2, b->displacements[i].d2);
  }
}

TEST(PerfectHash, RefusesDuplicateAndEmptyKeySets) {
  // A repeated key and an empty set both fail. A single key lands at slot 0.
  EXPECT_FALSE(fw::build_perfect_hash({"/a.html", "/b.html", "/a.html"}).ok());
  EXPECT_FALSE(fw::build_perfect_hash({}).ok());
  fw::Result<fw::PerfectHash> one = fw::build_perfect_hash({"/index.html"});
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->slot_to_key, std::vector<size_t>{0});
}

// The lookup formula the tables rely on, spelt out: SipHash-1-3/128 with keys
// (0, seed); g = upper 32 bits of the low word, f1 = its lower 32 bits,
// f2 = lower 32 bits of the high word; pair g mod pairs;
// (d2 + f1 * d1 + f2) mod 2^32 mod entries.
TEST(PerfectHash, SlotFormula) {
  const std::string key = "/orvantance/settings.html";
  const uint64_t seed = 0x0123456789abcdefULL;
  const fw::Displacement pairs[] = {{3, 7}, {0xfffffff1u, 0x89abcdefu}, {12345, 0xfffffffeu}};
  const fw::Hash128 h =
      fw::siphash13_128(0, seed, {reinterpret_cast<const uint8_t*>(key.data()), key.size()});
  // g selects the pair, while f1 and f2 are the two 32-bit parts that the pair displaces.
  const uint64_t g = h.low >> 32, f1 = h.low & 0xffffffffu, f2 = h.high & 0xffffffffu;
  const fw::Displacement d = pairs[g % 3];
  // Each factor is below 2^32, so even the largest sum (2^32 − 1)^2 + 2(2^32 − 1) equals 2^64 − 1
  // and fits in uint64_t.
  const uint64_t index = (uint64_t{d.d2} + f1 * d.d1 + f2) % (uint64_t{1} << 32);
  // 97 entries with three pairs checks that the pair count and table size are independent.
  EXPECT_EQ(fw::phf_slot(seed, pairs, 97, key), index % 97);
}

}  // namespace
