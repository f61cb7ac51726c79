#pragma once
// The hand-over message from a second launch to the running instance:
// identifier 1542 and its fields (the working directory, then every argument),
// each given with its length, so that no field's content can change where the
// next one begins.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw::handover {

inline constexpr uint32_t kCopyDataId = 1542;
// Anything larger is not a hand-over.
inline constexpr size_t kMaxMessageBytes = 1 << 20;

struct Message {
  std::string cwd;
  std::vector<std::string> args;  // program path first
  // The sender's text was over the limit: it was not read, only the fact
  // that another launch happened is known.
  bool arguments_dropped = false;
};

// Each field as its byte count (u32 little-endian) followed by its bytes.
std::string encode_text(std::string_view cwd, const std::vector<std::string>& args);
// The fields, each with invalid UTF-8 replaced by U+FFFD; the first is the
// working directory (empty when there are none). Nothing when the text is not
// made of whole fields: a count that runs past the end, or bytes left over.
std::optional<Message> decode_text(std::span<const uint8_t> data);

// Socket framing: identifier (u32 little-endian), byte count (u32 little-endian), bytes.
std::vector<uint8_t> frame(uint32_t id, std::string_view text);

}  // namespace fw::handover
