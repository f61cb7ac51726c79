#include "framework/components/handover_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::handover {
namespace {

using namespace std::string_literals;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(HandoverMessage, EncodesWorkingDirectoryArgumentsAndOneNul) {
  const std::string text = encode_text("C:\\Work", {"C:\\Apps\\shell.exe", "orvantancepellit://join/abc"});
  EXPECT_EQ(text, "C:\\Work|C:\\Apps\\shell.exe|orvantancepellit://join/abc\0"s);
  const Message m = decode_text(bytes(text));
  EXPECT_EQ(m.cwd, "C:\\Work");
  EXPECT_EQ(m.args, (std::vector<std::string>{"C:\\Apps\\shell.exe", "orvantancepellit://join/abc"}));
  EXPECT_EQ(encode_text("", {}), std::string(1, '\0'));
}

TEST(HandoverMessage, RoundTripsThroughDecode) {
  const std::vector<std::string> args = {"/usr/bin/app", "orvantancepellit://join/abc", "", "ü 漢"};
  const std::string text = encode_text("/home/me", args);
  const Message m = decode_text(bytes(text));
  EXPECT_EQ(m.cwd, "/home/me");
  EXPECT_EQ(m.args, args);
}

TEST(HandoverMessage, DecodeCases) {
  struct Case {
    const char* name;
    std::string input;
    std::string cwd;
    std::vector<std::string> args;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"bar inside an argument splits it", "/w|/app|a://x|y\0"s, "/w", {"/app", "a://x", "y"}},
      {"no NUL reads the whole buffer", "/w|/app", "/w", {"/app"}},
      {"bytes after the NUL are ignored", "/w|/app\0|extra"s, "/w", {"/app"}},
      {"empty working directory", "|/app\0"s, "", {"/app"}},
      {"empty buffer", "", "", {}},
      {"only a NUL", std::string(1, '\0'), "", {}},
      {"stray continuation byte", "/w|a\x80z", "/w", {"a" + fffd + "z"}},
      {"truncated sequence is one replacement", "/w|a\xE6\xBC|b", "/w", {"a" + fffd, "b"}},
      {"overlong encoding of '/'", "/w|\xC0\xAF", "/w", {fffd + fffd}},
      {"surrogate half", "/w|\xED\xA0\x80", "/w", {fffd + fffd + fffd}},
      {"beyond U+10FFFF", "/w|\xF4\x90\x80\x80", "/w", {fffd + fffd + fffd + fffd}},
      {"invalid byte in the working directory", "\xFF|/app", fffd, {"/app"}},
      {"four-byte character survives", "/w|\xF0\x9F\x98\x80", "/w", {"\xF0\x9F\x98\x80"}},
  };
  for (const auto& c : cases) {
    const Message m = decode_text(bytes(c.input));
    EXPECT_EQ(m.cwd, c.cwd) << c.name;
    EXPECT_EQ(m.args, c.args) << c.name;
  }
}

TEST(HandoverMessage, FrameIsIdCountAndTextLittleEndian) {
  const std::string text = "ab\0"s;
  const std::vector<uint8_t> f = frame(kCopyDataId, text);
  const std::vector<uint8_t> expected = {0x06, 0x06, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
  EXPECT_EQ(f, expected);
}

}  // namespace
}  // namespace fw::handover
