#pragma once
// SipHash-1-3 with the 128-bit output (the keyed hash of Aumasson and Bernstein,
// one compression round and three finalisation rounds).
#include <cstdint>
#include <span>

namespace fw {

struct Hash128 {
  uint64_t low;   // first 64-bit word of the output
  uint64_t high;  // second 64-bit word of the output
};

Hash128 siphash13_128(uint64_t k0, uint64_t k1, std::span<const uint8_t> data);

}  // namespace fw
