#pragma once
// The hand-over message from a second launch to the running instance:
// identifier 1542 and the UTF-8 text "<cwd>|<arg0>|<arg1>...\0".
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

// The text with its terminating NUL.
std::string encode_text(std::string_view cwd, const std::vector<std::string>& args);
// Reads up to the first NUL (the whole buffer when there is none), replaces
// invalid UTF-8 with U+FFFD and splits at every '|'.
Message decode_text(std::span<const uint8_t> data);

// Socket framing: identifier (u32 little-endian), byte count (u32 little-endian), bytes.
std::vector<uint8_t> frame(uint32_t id, std::string_view text_with_nul);

}  // namespace fw::handover
