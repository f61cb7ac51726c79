/*
 * Checks that repeated allow calls build one header text: directives keep the order they were
 * first named in, a source given twice is kept once, script hashes are added to script-src, and
 * any name, source or hash that could open another directive is dropped.
 */
#include "framework/content_policy.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ContentSecurityPolicy, DirectivesKeepTheirOrderAndTheScriptHashesJoinScriptSrc) {
  fw::ContentSecurityPolicy policy;
  policy.allow("default-src", {"'self'"})
      .allow("script-src", {"'self'"})
      .allow("connect-src", {"'self'", "https://api.example.org"})
      .allow("script-src", {"'self'", "'unsafe-eval'"})  // a source given twice counts once
      .allow("object-src", {"'none'"});
  const std::array<std::string_view, 2> hashes{"'sha256-AAAA'", "'sha256-BBBB'"};
  EXPECT_EQ(policy.header(hashes),
            "default-src 'self'; script-src 'self' 'unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'; "
            "connect-src 'self' https://api.example.org; object-src 'none'");
  // Without hashes, header() gives the same text minus the hashes, so the hashes are added at
  // output time and are not stored in the policy.
  EXPECT_EQ(policy.header(), "default-src 'self'; script-src 'self' 'unsafe-eval'; "
                             "connect-src 'self' https://api.example.org; object-src 'none'");
}

TEST(ContentSecurityPolicy, ASourceThatWouldOpenAnotherDirectiveIsLeftOut) {
  fw::ContentSecurityPolicy policy;
  // Only the first source is plain. The others hold ';', ',', a space, a tab or a newline, or are
  // empty. The name "bad name" holds a space, so that whole directive disappears.
  policy.allow("connect-src", {"https://ok.example.org", "https://a.example.org; script-src *", "x,y", "a b", "",
                               "tab\there", "nl\nhere"})
      .allow("bad name", {"'self'"})
      .allow("script-src", {"'self'"});
  // This hash carries "; script-src *", so it is dropped as well, and script-src keeps 'self'
  // alone.
  const std::array<std::string_view, 1> hashes{"'sha256-A'; script-src *"};
  EXPECT_EQ(policy.header(hashes), "connect-src https://ok.example.org; script-src 'self'");
}

}  // namespace
