/*
 * Computes SipHash-1-3 with 128-bit output, the hash that phf_slot and the table builder both use.
 * Input is absorbed eight bytes at a time, then one length-tagged last word, then two finalisation
 * passes give the two output words.
 */
#include "framework/assets/siphash.h"

#include <cstddef>

namespace fw {
namespace {

// The rotations used here are 13 to 32 bits, so neither shift reaches 64.
inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void compress(uint64_t m) {  // c = 1
    v3 ^= m;
    round();
    v0 ^= m;
  }

  void finalise_rounds() {  // d = 3
    round();
    round();
    round();
  }
};

inline uint64_t load_le64(const uint8_t* p) {
  uint64_t v = 0;
  // Builds the word little-endian regardless of host byte order.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

Hash128 siphash13_128(uint64_t k0, uint64_t k1, std::span<const uint8_t> data) {
  SipState s{
      k0 ^ 0x736f6d6570736575ULL,
      // The 128-bit variant marks its state at initialisation (v1 ^= 0xee).
      k1 ^ 0x646f72616e646f6dULL ^ 0xee,
      k0 ^ 0x6c7967656e657261ULL,
      k1 ^ 0x7465646279746573ULL,
  };

  const size_t len = data.size();
  const uint8_t* p = data.data();
  const size_t full = len & ~size_t{7};
  for (size_t i = 0; i < full; i += 8) s.compress(load_le64(p + i));

  // Example: 11 bytes give last = 11 << 56 with bytes 8, 9 and 10 in its low three bytes; empty
  // input still compresses one word, 0.
  uint64_t last = static_cast<uint64_t>(len & 0xff) << 56;
  for (size_t i = full; i < len; ++i) last |= static_cast<uint64_t>(p[i]) << (8 * (i - full));
  s.compress(last);

  // 128-bit finalisation: v2 ^= 0xee, d rounds, first word; v1 ^= 0xdd,
  // d rounds, second word.
  s.v2 ^= 0xee;
  s.finalise_rounds();
  Hash128 out{};
  out.low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  s.finalise_rounds();
  out.high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return out;
}

}  // namespace fw
