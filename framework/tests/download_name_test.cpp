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

TEST(DownloadName, ShortensANameTheFileSystemWouldRefuseAtAWholeCharacter) {
  const auto none = [](const std::string&) { return false; };
  const std::string title = std::string(100 * 3, 'x');  // as long as 100 letters of three bytes
  // 300 bytes of Japanese and ".html": the stem loses whole letters until 255 bytes are left.
  std::string japanese;
  for (int i = 0; i < 100; ++i) japanese += "\xE3\x81\x82";  // あ
  const std::string saved = fw::free_download_name(japanese + ".html", none);
  EXPECT_LE(saved.size(), fw::kMaxNameBytes);
  EXPECT_EQ(saved, japanese.substr(0, 249) + ".html");  // 83 letters
  EXPECT_EQ(fw::free_download_name(title + ".html", none), std::string(250, 'x') + ".html");
  // The number still fits beside it.
  const std::string first = std::string(250, 'x') + ".html";
  EXPECT_EQ(fw::free_download_name(title + ".html", [&](const std::string& n) { return n == first; }),
            std::string(246, 'x') + " (1).html");
  // A name that is all extension keeps its start.
  EXPECT_EQ(fw::free_download_name("." + title, none), "." + std::string(254, 'x'));
}

TEST(DownloadName, GivesNoNameWhenEveryNumberIsTaken) {
  EXPECT_EQ(fw::free_download_name("full.html", [](const std::string&) { return true; }), "");
}

}  // namespace
