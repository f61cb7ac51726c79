#include "framework/download_name.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DownloadName, NumbersANameThatIsTakenAndCleansWhatCouldLeaveTheFolder) {
  struct Case {
    const char* suggested;
    std::set<std::string> taken;
    const char* expected;
  };
  const Case cases[] = {
      {"Night Owls.html", {}, "Night Owls.html"},
      {"Night Owls.html", {"Night Owls.html"}, "Night Owls (1).html"},
      {"Night Owls.html", {"Night Owls.html", "Night Owls (1).html"}, "Night Owls (2).html"},
      {"notes", {"notes"}, "notes (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      // A leading dot starts no extension.
      {".profile", {".profile"}, ".profile (1)"},
      {"../up.html", {}, ".._up.html"},
      {"a\\b\nc", {}, "a_b_c"},
      {"", {}, "download"},
      {"..", {"download"}, "download (1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::free_download_name(c.suggested, [&](const std::string& name) { return c.taken.contains(name); }), c.expected)
        << c.suggested;
  }
}

TEST(DownloadName, GivesNoNameWhenEveryNumberIsTaken) {
  EXPECT_EQ(fw::free_download_name("full.html", [](const std::string&) { return true; }), "");
}

}  // namespace
