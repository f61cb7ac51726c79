#include "framework/components/handover_message.h"

#include <iterator>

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

void put_u32_le(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
}

uint32_t u32_le(std::span<const uint8_t> p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

constexpr size_t kCountBytes = 4;

}  // namespace

std::string encode_text(std::string_view cwd, const std::vector<std::string>& args) {
  std::string text;
  auto field = [&](std::string_view value) {
    put_u32_le(text, static_cast<uint32_t>(value.size()));
    text.append(value);
  };
  field(cwd);
  for (const auto& arg : args) field(arg);
  return text;
}

std::optional<Message> decode_text(std::span<const uint8_t> data) {
  std::vector<std::string> fields;
  while (!data.empty()) {
    if (data.size() < kCountBytes) return std::nullopt;
    const uint32_t count = u32_le(data);
    data = data.subspan(kCountBytes);
    if (count > data.size()) return std::nullopt;
    fields.push_back(decode_lossy(data.first(count)));
    data = data.subspan(count);
  }
  Message message;
  if (fields.empty()) return message;
  message.cwd = std::move(fields.front());
  message.args.assign(std::make_move_iterator(fields.begin() + 1), std::make_move_iterator(fields.end()));
  return message;
}

std::vector<uint8_t> frame(uint32_t id, std::string_view text) {
  std::string header;
  put_u32_le(header, id);
  put_u32_le(header, static_cast<uint32_t>(text.size()));
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace fw::handover
