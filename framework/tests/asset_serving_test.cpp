#include "framework/assets/asset_serving.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/assets/asset_table.h"
#include "framework/assets/perfect_hash.h"
#include "framework/tests/test_table.h"

namespace {

using namespace std::string_literals;
using fw::testing::compress;
using fw::testing::TestTable;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

const std::string kShell =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"></head>"
    "<body style=\"background-color:rgb(8,4,16)\"><div id=\"root\"></div></body></html>";
const std::string kNotFound = "<!DOCTYPE html><html><body>not found</body></html>";
const std::string kFont = "\x00\x01\x00\x00\x00\x10\x01\x00"s + "glyf...Poppins";
const std::string kIcon = "\x00\x00\x01\x00\x01\x00\x10\x10"s + "icon";
const std::string kPng = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"s;
const std::string kWav = "RIFF\x24\x00\x00\x00WAVEfmt "s;
const std::string kJs = "(()=>{console.log(\"op\")})();";
const std::string kCss = ":root{--op-void:#080410}";
const std::string kCafe = "caf\xC3\xA9 page";

const TestTable& web_table() {
  static const TestTable table({
      {"/index.html", kShell},
      {"/join.html", kShell},
      {"/join/[token].html", kShell},
      {"/account/index.html", kShell},
      {"/orvantance/settings.html", kShell},
      {"/(tabs)/circles.html", kShell},
      {"/+not-found.html", kNotFound},
      {"/notes.html", "plain words, no markup"},
      {"/assets/fonts/Poppins-Regular.ttf", kFont},
      {"/favicon.ico", kIcon},
      {"/assets/images/tabs/circles@2x.png", kPng},
      {"/assets/sounds/beat.wav", kWav},
      {"/_expo/static/js/web/entry-3f9a.js", kJs},
      {"/_expo/static/css/app-77aa.css", kCss},
      {"/caf\xC3\xA9.html", kCafe},
      {"/\xEF\xBF\xBD.html", "replacement"},
  }, {{"/broken.js", "\x1b\x03\x00\xf8garbage"}});
  return table;
}

struct Case {
  const char* request;
  const char* key;  // table key that must be served
  const char* content_type;
};

TEST(AssetServing, FallbackChainAndContentTypes) {
  const Case cases[] = {
      // "/" and the empty path serve index.html.
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      // A route path names its route file; a trailing "/" is dropped once.
      {"/join", "/join.html", "text/html"},
      {"/join/", "/join.html", "text/html"},
      {"/(tabs)/circles", "/(tabs)/circles.html", "text/html"},
      // A dynamic segment matches nothing and falls through to index.html.
      {"/join/AbCdEfGhIjKlMnOpQrStU", "/index.html", "text/html"},
      {"/join/AbCdEfGhIjKlMnOpQrStU/", "/index.html", "text/html"},
      // Directory pages.
      {"/account/", "/account/index.html", "text/html"},
      {"/account", "/account/index.html", "text/html"},
      {"/account//", "/index.html", "text/html"},  // only one "/" is dropped
      {"/orvantance/settings.html", "/orvantance/settings.html", "text/html"},
      {"/orvantance/settings", "/orvantance/settings.html", "text/html"},
      // Percent-encoded route file names.
      {"/join/%5Btoken%5D", "/join/[token].html", "text/html"},
      {"/join/%5btoken%5d.html", "/join/[token].html", "text/html"},
      {"/join/[token]", "/join/[token].html", "text/html"},
      {"/join%2Ehtml", "/join.html", "text/html"},
      {"/caf%C3%A9", "/caf\xC3\xA9.html", "application/octet-stream"},
      {"/%2Bnot-found", "/+not-found.html", "text/html"},
      // Invalid escapes stay as they are and find nothing.
      {"/join%", "/index.html", "text/html"},
      {"/join%2", "/index.html", "text/html"},
      {"/%zzjoin", "/index.html", "text/html"},
      // Invalid UTF-8 after decoding becomes U+FFFD (one per bad byte here).
      {"/%FF", "/\xEF\xBF\xBD.html", "application/octet-stream"},
      {"/caf%E9", "/index.html", "text/html"},
      // Stored files by their own extension or signature.
      {"/assets/fonts/Poppins-Regular.ttf", "/assets/fonts/Poppins-Regular.ttf", "font/ttf"},
      {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"/assets/images/tabs/circles@2x.png", "/assets/images/tabs/circles@2x.png", "image/png"},
      {"/assets/sounds/beat.wav", "/assets/sounds/beat.wav", "audio/wav"},
      {"/_expo/static/js/web/entry-3f9a.js", "/_expo/static/js/web/entry-3f9a.js", "text/javascript"},
      {"/_expo/static/css/app-77aa.css", "/_expo/static/css/app-77aa.css", "text/css"},
      // Unknown paths serve index.html, typed by the REQUESTED extension.
      {"/missing.png", "/index.html", "image/png"},
      {"/index.htm", "/index.html", "text/html"},
      {"/assets/fonts/Missing.ttf", "/index.html", "font/ttf"},
      // The type follows the requested path, not the file served: no
      // extension and no HTML start, so no text/html for /notes.html.
      {"/notes", "/notes.html", "application/octet-stream"},
      {"/notes.html", "/notes.html", "text/html"},
      // A corrupt stream counts as absent and the chain goes on.
      {"/broken.js", "/index.html", "text/javascript"},
  };
  const fw::AssetTable& table = web_table().table();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("request \"") + c.request + "\"");
    std::optional<fw::ServedAsset> served = fw::serve_asset(table, c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->body, table.get(c.key).value());
    EXPECT_EQ(served->content_type, c.content_type);
  }
  // Every route path loads the same shell page.
  EXPECT_EQ(fw::serve_asset(table, "/join/AbCdEfGhIjKlMnOpQrStU")->body, bytes(kShell));
  EXPECT_EQ(fw::serve_asset(table, "/missing.png")->body, bytes(kShell));
  EXPECT_EQ(fw::serve_asset(table, "/assets/fonts/Poppins-Regular.ttf")->body, bytes(kFont));
}

TEST(AssetServing, NothingWithoutIndexHtml) {
  TestTable table(std::map<std::string, std::string>{{"/a.html", "a"}, {"/b/index.html", "b"}});
  EXPECT_FALSE(fw::serve_asset(table.table(), "/").has_value());
  EXPECT_FALSE(fw::serve_asset(table.table(), "/missing").has_value());
  EXPECT_EQ(fw::serve_asset(table.table(), "/b/")->key, "/b/index.html");
}

TEST(AssetServing, PercentDecodeLossy) {
  const std::pair<const char*, std::string> cases[] = {
      {"/join/%5Btoken%5D", "/join/[token]"},
      {"%41%62%7e", "Ab~"},
      {"a+b%20c", "a+b c"},  // "+" is not a space in a path
      {"%", "%"},
      {"%4", "%4"},
      {"%g1%1g100%", "%g1%1g100%"},
      {"%%41", "%A"},
      {"%C3%A9", "\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"},
      {"a%80b", "a\xEF\xBF\xBD" "b"},
      {"%C3", "\xEF\xBF\xBD"},
      {"%C3A", "\xEF\xBF\xBD" "A"},
      {"%E2%82", "\xEF\xBF\xBD"},              // one maximal subpart, one U+FFFD
      {"%E2%82%E2%82%AC", "\xEF\xBF\xBD\xE2\x82\xAC"},
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"%00", "\0"s},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fw::percent_decode_lossy(in), out) << in;
}

TEST(AssetServing, ContentTypeFromBytesThenRequestedExtension) {
  const std::pair<std::string, std::string> signatures[] = {
      {kPng, "image/png"},
      {"\xFF\xD8\xFF\xE0\x00\x10JFIF"s, "image/jpeg"},
      {"GIF89a\x01\x00"s, "image/gif"},
      {"RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {kWav, "audio/wav"},
      {kIcon, "image/vnd.microsoft.icon"},
      {kFont, "font/ttf"},
      {"OTTO\x00\x0a"s, "font/otf"},
      {"wOFF\x00\x01\x00\x00"s, "font/woff"},
      {"wOF2\x00\x01\x00\x00"s, "font/woff2"},
      {"%PDF-1.7\n", "application/pdf"},
      {"ID3\x04\x00"s, "audio/mpeg"},
      {"\xFF\xFB\x90\x64"s, "audio/mpeg"},
      {"\x00\x00\x00\x18" "ftypmp42"s, "video/mp4"},
      {"\x1A\x45\xDF\xA3\x01"s, "video/webm"},
      {"\x00" "asm\x01\x00\x00\x00"s, "application/wasm"},
  };
  for (const auto& [data, type] : signatures) {
    // The signature wins over any extension of the requested path.
    EXPECT_EQ(fw::content_type_for(bytes(data), "/file.js"), type);
    EXPECT_EQ(fw::content_type_for(bytes(data), "/file"), type);
  }
  const std::vector<uint8_t> text = bytes("just text");
  const std::pair<const char*, const char*> by_extension[] = {
      {"/a.html", "text/html"},          {"/a.js", "text/javascript"},
      {"/a.mjs", "text/javascript"},     {"/a.JS", "text/javascript"},
      {"/a.css", "text/css"},            {"/_expo/routes.json", "application/json"},
      {"/a.svg", "image/svg+xml"},       {"/a.txt", "text/plain"},
      {"/a.js.map", "application/json"}, {"/site.webmanifest", "application/manifest+json"},
      {"/a.woff2", "font/woff2"},        {"/a.wasm", "application/wasm"},
      {"/a", "application/octet-stream"}, {"/a.unknownext", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"}, {"/.hidden", "application/octet-stream"},
  };
  for (const auto& [path, type] : by_extension) EXPECT_EQ(fw::content_type_for(text, path), type) << path;

  // Without a known extension, an HTML start (after blanks and a BOM, any case) gives text/html.
  EXPECT_EQ(fw::content_type_for(bytes("<!doctype html><p>"), "/join"), "text/html");
  EXPECT_EQ(fw::content_type_for(bytes("\xEF\xBB\xBF \r\n\t<!DOCTYPE HTML>"), "/a.unknownext"), "text/html");
  EXPECT_EQ(fw::content_type_for(bytes("<HTML lang=en>"), "/x"), "text/html");
  EXPECT_EQ(fw::content_type_for(bytes("<head></head>"), "/x"), "application/octet-stream");
  EXPECT_EQ(fw::content_type_for(bytes("<!doctype htm"), "/x"), "application/octet-stream");
  EXPECT_EQ(fw::content_type_for({}, "/x"), "application/octet-stream");
  // A known extension wins over the HTML start.
  EXPECT_EQ(fw::content_type_for(bytes("<!doctype html>"), "/a.css"), "text/css");
}

TEST(AssetTable, DecompressionFailuresAreNothing) {
  const std::string good = compress(kShell);
  const auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(fw::brotli_decompress(span(good), kShell.size()), bytes(kShell));
  EXPECT_EQ(fw::brotli_decompress(span(compress("")), 0), std::vector<uint8_t>{});
  EXPECT_FALSE(fw::brotli_decompress(span(good.substr(0, good.size() / 2)), kShell.size()).has_value());
  EXPECT_FALSE(fw::brotli_decompress(span(good + "trailing"), kShell.size()).has_value());
  EXPECT_FALSE(fw::brotli_decompress({}, 0).has_value());
  // Far larger than any stream the table holds, in one pass.
  std::string big;
  for (int i = 0; big.size() < 3'000'000; ++i) big += std::to_string(i * 7919) + ",";
  EXPECT_EQ(fw::brotli_decompress(span(compress(big, 1)), big.size()), bytes(big));

  const fw::AssetTable& table = web_table().table();
  EXPECT_FALSE(table.get("/broken.js").has_value());
  EXPECT_NE(table.find("/broken.js"), nullptr);
  EXPECT_FALSE(table.get("/index.htm").has_value());
  EXPECT_EQ(table.get("/join.html"), bytes(kShell));
}

// A stored size that disagrees with its stream (a corrupt table) is refused
// whole: the decoder never writes past the buffer of the stored size, and no
// part of the file is served as if it were all of it.
TEST(AssetTable, StoredSizeThatDisagreesWithTheStreamIsRefused) {
  const std::string stream = compress(kShell);
  const auto span = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  for (size_t size : {size_t{0}, size_t{1}, kShell.size() - 1, kShell.size() + 1, kShell.size() * 4,
                      std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() / 2}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(fw::brotli_decompress(span, size).has_value());
  }

  const TestTable corrupt({{"/index.html", kShell}},
                          {{"/short.js", compress(kJs)}, {"/long.js", compress(kJs)}, {"/huge.js", compress(kJs)}},
                          {{"/short.js", kJs.size() - 1}, {"/long.js", kJs.size() + 1},
                           {"/huge.js", std::numeric_limits<size_t>::max()}});
  for (const char* key : {"/short.js", "/long.js", "/huge.js"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(corrupt.table().get(key).has_value());
    // Serving moves on to the next candidate, as for any stream that does not decode.
    const auto served = fw::serve_asset(corrupt.table(), key);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, "/index.html");
    EXPECT_EQ(served->body, bytes(kShell));
  }
}

}  // namespace
