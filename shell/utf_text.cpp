/*
 * Checks UTF-8 and counts its UTF-16 units by looking at lead bytes only, without decoding to code
 * points.
 */
#include "shell/utf_text.h"

#include <cstdint>

namespace op {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    // Only the first continuation byte's range depends on the lead byte; later ones are always
    // 0x80–0xBF.
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // Fewer than `extra` bytes follow the lead: for "\xE2\x82", i = 0, n = 2 and extra = 2, so 2
    // <= 2 rejects it.
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(bytes[i + k]);
      if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (char c : utf8) {
    const auto b = static_cast<uint8_t>(c);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte
    // Valid input is assumed: any lead byte from 0xF0 up is counted as a four-byte form.
    units += b >= 0xF0 ? 2 : 1;        // four-byte forms need a surrogate pair
  }
  return units;
}

}  // namespace op
