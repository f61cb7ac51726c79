#pragma once
// Measuring and checking UTF-8 text without converting it.
#include <cstddef>
#include <string_view>

namespace op {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut-off sequence.
bool is_valid_utf8(std::string_view bytes);

// The number of UTF-16 code units of valid UTF-8 text: one per character,
// two for a character from U+10000 on.
std::size_t utf16_length(std::string_view utf8);

}  // namespace op
