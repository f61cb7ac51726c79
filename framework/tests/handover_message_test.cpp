/*
 * Tests the hand-over message format. encode_text writes the working directory and then each
 * argument as length-prefixed fields. decode_text reads them back, decodes each field on its own
 * as UTF-8 with replacement characters, and refuses any text that is not made of whole fields.
 * frame wraps a text with an id and its byte count.
 */
#include "framework/components/handover_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::handover {
namespace {

using namespace std::string_literals;

// Converts text into the byte vector decode_text takes, one byte per char.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// One field as it travels: its byte count (u32 little-endian), then its bytes.
std::string field(std::string_view value) {
  const auto n = static_cast<uint32_t>(value.size());
  // Low byte first: "/w" travels as bytes 2, 0, 0, 0, followed by '/' and 'w'.
  std::string out{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
                  static_cast<char>(n >> 24)};
  return out + std::string(value);
}

TEST(HandoverMessage, EncodesEachFieldWithItsLength) {
  const std::string text = encode_text("C:\\Work", {"C:\\Apps\\shell.exe", "orvantancepellit://join/abc"});
  // The working directory is the first field and the arguments follow in order, with no separator
  // or terminator between fields.
  EXPECT_EQ(text, field("C:\\Work") + field("C:\\Apps\\shell.exe") + field("orvantancepellit://join/abc"));
  // With no directory and no arguments, the text is a single zero-length field: four zero bytes.
  EXPECT_EQ(encode_text("", {}), "\0\0\0\0"s);
  const auto m = decode_text(bytes(text));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->cwd, "C:\\Work");
  EXPECT_EQ(m->args, (std::vector<std::string>{"C:\\Apps\\shell.exe", "orvantancepellit://join/abc"}));
}

// What a folder or an argument holds never moves a boundary: bars, NULs, texts that look like counts.
TEST(HandoverMessage, NoFieldContentConfusesTheFraming) {
  struct Case {
    const char* name;
    std::string cwd;
    std::vector<std::string> args;
  };
  // Each round trip must return every field byte for byte. This includes empty fields and a
  // directory whose first bytes look like a count of 5.
  const std::vector<Case> cases = {
      {"bars in the folder", "/home/me/a|b|orvantancepellit:", {"/usr/bin/app", "orvantancepellit://join/abc"}},
      {"a bar in the link", "/w", {"/app", "orvantancepellit://join/ab|cd"}},
      {"NULs inside fields", "/w\0x"s, {"/app\0"s, "\0orvantancepellit://join/abc"s}},
      {"fields that read like counts", "\x05\0\0\0/app"s, {"/app", "\x04\0\0\0"s}},
      {"empty fields", "", {"", "", ""}},
      {"non-ASCII text", "/home/ü 漢", {"/app", "orvantancepellit://join/tök"}},
  };
  for (const auto& c : cases) {
    const auto m = decode_text(bytes(encode_text(c.cwd, c.args)));
    ASSERT_TRUE(m.has_value()) << c.name;
    EXPECT_EQ(m->cwd, c.cwd) << c.name;
    EXPECT_EQ(m->args, c.args) << c.name;
  }
}

TEST(HandoverMessage, DecodesEachFieldAsUtf8WithReplacements) {
  struct Case {
    const char* name;
    std::string input;
    std::string cwd;
    std::vector<std::string> args;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // A truncated sequence gives one replacement. An overlong form, a surrogate half and a value
  // above U+10FFFF give one replacement per byte. An empty input is accepted as an empty directory
  // with no arguments.
  const std::vector<Case> cases = {
      {"empty text", "", "", {}},
      {"stray continuation byte", field("/w") + field("a\x80z"), "/w", {"a" + fffd + "z"}},
      {"truncated sequence is one replacement", field("/w") + field("a\xE6\xBC") + field("b"), "/w", {"a" + fffd, "b"}},
      // A sequence is never completed by the next field's bytes.
      {"a sequence cut at the end of its field", field("\xE6\xBC") + field("\xBC"), fffd, {fffd}},
      {"overlong encoding of '/'", field("/w") + field("\xC0\xAF"), "/w", {fffd + fffd}},
      {"surrogate half", field("/w") + field("\xED\xA0\x80"), "/w", {fffd + fffd + fffd}},
      {"beyond U+10FFFF", field("/w") + field("\xF4\x90\x80\x80"), "/w", {fffd + fffd + fffd + fffd}},
      {"invalid byte in the working directory", field("\xFF") + field("/app"), fffd, {"/app"}},
      {"four-byte character survives", field("/w") + field("\xF0\x9F\x98\x80"), "/w", {"\xF0\x9F\x98\x80"}},
  };
  for (const auto& c : cases) {
    const auto m = decode_text(bytes(c.input));
    ASSERT_TRUE(m.has_value()) << c.name;
    EXPECT_EQ(m->cwd, c.cwd) << c.name;
    EXPECT_EQ(m->args, c.args) << c.name;
  }
}

TEST(HandoverMessage, RefusesATextThatIsNotWholeFields) {
  // Each of these makes decode_text return no value rather than a partial message: the old
  // bar-separated text, a count longer than the bytes that remain, a count of 0xFFFFFFFF, bytes
  // after the last field, and fewer than four bytes for a count.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"the old bar-separated text", "/w|/app|orvantancepellit://join/abc\0"s},
      {"a count running past the end", field("/w") + "\x09\0\0\0/app"s},
      {"a count of 4 GiB", "\xff\xff\xff\xff/w"s},
      {"bytes left over after the last field", field("/w") + field("/app") + "\0\0"s},
      {"half a count", "\x02\0"s},
  };
  for (const auto& [name, input] : cases) EXPECT_FALSE(decode_text(bytes(input)).has_value()) << name;
}

TEST(HandoverMessage, FrameIsIdCountAndTextLittleEndian) {
  const std::string text = "ab\0"s;
  const std::vector<uint8_t> f = frame(kCopyDataId, text);
  // The first four bytes are the id, low byte first. Next comes the text's byte count, 3, in the
  // same order, then the text itself with its trailing NUL.
  const std::vector<uint8_t> expected = {0x06, 0x06, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
  EXPECT_EQ(f, expected);
}

}  // namespace
}  // namespace fw::handover
