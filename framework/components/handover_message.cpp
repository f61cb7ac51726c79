#include "framework/components/handover_message.h"

#include <algorithm>

namespace fw::handover {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it
// is ill-formed. `maximal` gets the length of the longest prefix that could
// still have become a well-formed sequence, so that a truncated sequence is
// replaced by one U+FFFD rather than one per byte.
size_t sequence_length(std::span<const uint8_t> s, size_t& maximal) {
  const uint8_t b0 = s[0];
  maximal = 1;
  if (b0 < 0x80) return 1;
  size_t need = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return 0;
    const uint8_t b = s[i];
    const uint8_t min = i == 1 ? lo : 0x80;
    const uint8_t max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
    maximal = i + 1;
  }
  return need;
}

std::string decode_lossy(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t maximal = 1;
    const size_t n = sequence_length(bytes.subspan(i), maximal);
    if (n == 0) {
      out += kReplacement;
      i += maximal;
    } else {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
      i += n;
    }
  }
  return out;
}

void put_u32_le(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::string encode_text(std::string_view cwd, const std::vector<std::string>& args) {
  std::string text(cwd);
  for (const auto& arg : args) {
    text += '|';
    text += arg;
  }
  text += '\0';
  return text;
}

Message decode_text(std::span<const uint8_t> data) {
  const auto nul = std::find(data.begin(), data.end(), uint8_t{0});
  const std::string text = decode_lossy(data.first(static_cast<size_t>(nul - data.begin())));

  Message message;
  bool first = true;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (first) {
      message.cwd = std::move(piece);
      first = false;
    } else {
      message.args.push_back(std::move(piece));
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return message;
}

std::vector<uint8_t> frame(uint32_t id, std::string_view text_with_nul) {
  std::vector<uint8_t> out;
  out.reserve(8 + text_with_nul.size());
  put_u32_le(out, id);
  put_u32_le(out, static_cast<uint32_t>(text_with_nul.size()));
  out.insert(out.end(), text_with_nul.begin(), text_with_nul.end());
  return out;
}

}  // namespace fw::handover
