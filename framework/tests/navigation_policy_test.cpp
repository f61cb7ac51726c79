#include "framework/navigation_policy.h"

#include <gtest/gtest.h>

namespace {

using fw::Navigation;

const fw::NavigationRules kRules{"app://localhost", {"https://maps.example.org"}};

TEST(NavigationPolicy, OriginsAreComparedAsTheBrowserDoes) {
  // Scheme and host are lower-cased, and ports 80 for http and 443 for https are dropped, while
  // 8443 is kept. Path, query and fragment never count. URIs with no host, including relative
  // ones, have no origin.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app://localhost/index.html", "app://localhost"},
      {"APP://LocalHost/x?y#z", "app://localhost"},
      {"http://127.0.0.1:80/a", "http://127.0.0.1"},
      {"https://Example.org:443/", "https://example.org"},
      {"https://example.org:8443/", "https://example.org:8443"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      // The user part does not name the host.
      {"app://localhost@evil.example/", "app://evil.example"},
      {"about:blank", std::nullopt},
      {"file:///etc/hostname", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"/relative/path", std::nullopt},
      {"", std::nullopt},
  };
  // Streaming the URI names the failing case in the test output.
  for (const auto& [uri, origin] : cases) EXPECT_EQ(fw::origin_of(uri), origin) << uri;
}

TEST(NavigationPolicy, OnlyTheOwnOriginLoadsInTheWindow) {
  // One expected verdict for each of the two deciders, checked against the same URI and method.
  struct Case {
    const char* uri;
    const char* method;
    Navigation any_frame;
    Navigation main_document;
  };
  const Case cases[] = {
      {"app://localhost/index.html", "GET", Navigation::Load, Navigation::Load},
      {"app://localhost/join/abc", "POST", Navigation::Load, Navigation::Load},
      {"app://localhost:8080/", "GET", Navigation::Refuse, Navigation::Refuse},
      {"app://other/", "GET", Navigation::Refuse, Navigation::Refuse},
      {"http://127.0.0.1:4000/x.html", "GET", Navigation::OpenOutside, Navigation::OpenOutside},
      {"https://example.org/", "", Navigation::OpenOutside, Navigation::OpenOutside},
      {"HTTPS://EXAMPLE.ORG/", "get", Navigation::OpenOutside, Navigation::OpenOutside},
      // A browser could only fetch the address, not send what was posted.
      {"https://example.org/form", "POST", Navigation::Refuse, Navigation::Refuse},
      // Frames may show the listed origins; the window itself never does.
      {"https://maps.example.org/area", "GET", Navigation::Load, Navigation::OpenOutside},
      {"https://maps.example.org:443/area", "GET", Navigation::Load, Navigation::OpenOutside},
      {"http://maps.example.org/area", "GET", Navigation::OpenOutside, Navigation::OpenOutside},
      {"https://maps.example.org.evil.example/", "GET", Navigation::OpenOutside, Navigation::OpenOutside},
      {"https://maps.example.org/form", "POST", Navigation::Load, Navigation::Refuse},
      {"file:///etc/hostname", "GET", Navigation::Refuse, Navigation::Refuse},
      {"about:blank", "GET", Navigation::Refuse, Navigation::Refuse},
      {"data:text/html,<p>hi", "GET", Navigation::Refuse, Navigation::Refuse},
      {"javascript:alert(1)", "GET", Navigation::Refuse, Navigation::Refuse},
      {"orvantancepellit://join/abc", "GET", Navigation::Refuse, Navigation::Refuse},
      {"mailto:someone@example.org", "GET", Navigation::Refuse, Navigation::Refuse},
      // A file the own pages hand over to be saved; never a document of the window.
      {"blob:app://localhost/0c8f7d2e-5b1a-4c3e-9f6d-2a7b8c9d0e1f", "GET", Navigation::Load, Navigation::Refuse},
      {"BLOB:app://localhost/x", "GET", Navigation::Load, Navigation::Refuse},
      {"blob:https://example.org/x", "GET", Navigation::Refuse, Navigation::Refuse},
      {"blob:app://other/x", "GET", Navigation::Refuse, Navigation::Refuse},
      {"blob:", "GET", Navigation::Refuse, Navigation::Refuse},
  };
  // Both deciders share kRules, so the two columns differ only where frames and the main document
  // are treated differently.
  for (const Case& c : cases) {
    EXPECT_EQ(fw::decide_navigation(kRules, c.uri, c.method), c.any_frame) << c.uri << " " << c.method;
    EXPECT_EQ(fw::decide_main_document(kRules, c.uri, c.method), c.main_document) << c.uri << " " << c.method;
  }
}

// unless_unasked changes only OpenOutside: when pressed is false it becomes Refuse.
TEST(NavigationPolicy, OnlyThePressOpensAnOutsidePage) {
  const std::tuple<Navigation, bool, Navigation> cases[] = {
      {Navigation::OpenOutside, true, Navigation::OpenOutside},
      {Navigation::OpenOutside, false, Navigation::Refuse},
      // What loads in the window or is refused stays as it is, asked for or not.
      {Navigation::Load, false, Navigation::Load},
      {Navigation::Load, true, Navigation::Load},
      {Navigation::Refuse, true, Navigation::Refuse},
      {Navigation::Refuse, false, Navigation::Refuse},
  };
  for (const auto& [verdict, pressed, outcome] : cases)
    EXPECT_EQ(fw::unless_unasked(verdict, pressed), outcome) << static_cast<int>(verdict) << " " << pressed;
}

}  // namespace
