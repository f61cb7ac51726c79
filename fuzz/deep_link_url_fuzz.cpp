// Links come from any program that can start ours: the parser never fails on any text,
// and what it accepts is a stable serialisation (parsing it again gives itself).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/components/deep_link.h"
#include "framework/url.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (const auto url = fw::parse_url(input)) {
    FUZZ_CHECK(is_utf8(url->href));
    FUZZ_CHECK(!url->scheme.empty());
    FUZZ_CHECK(url->href.starts_with(url->scheme + ":"));
    for (char c : url->scheme) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    // Control characters are always percent-encoded (spaces may stay in an opaque path).
    for (unsigned char c : url->href) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    const auto again = fw::parse_url(url->href);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->href == url->href);
    FUZZ_CHECK(again->scheme == url->scheme);
  }
  const std::vector<std::string> schemes = {"orvantancepellit"};
  if (const auto link = fw::accept_link({"/usr/bin/app", input}, schemes)) {
    FUZZ_CHECK(link->starts_with("orvantancepellit:"));
    FUZZ_CHECK(fw::accept_link({"/usr/bin/app", *link}, schemes) == link);
  }
  return 0;
}
