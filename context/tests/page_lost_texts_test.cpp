/*
 * Checks that page_lost_texts takes the first desktop name it can match, falls back to English,
 * and flags Arabic and Urdu as right-to-left.
 */
#include "context/page_lost_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(PageLostTexts, SpeakTheFirstDesktopLanguageTheClientKnows) {
  struct Case {
    std::vector<std::string> names;
    const char* quit;
    bool rtl;
  };
  // Each case is a desktop list, most wanted first; "sr_RS" matches nothing, so "fr_CA" decides,
  // while "C" alone or an empty list ends in English.
  const Case cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, "Beenden", false},
      {{"sr_RS.UTF-8", "fr_CA", "C"}, "Quitter", false},
      {{"zh_TW.UTF-8"}, "結束", false},
      {{"zh_CN"}, "退出", false},
      {{"pt"}, "Sair", false},
      {{"ar_EG.UTF-8@latin", "C"}, "إنهاء", true},
      {{"ur_PK"}, "بند کریں", true},
      {{"C", "POSIX"}, "Quit", false},
      {{}, "Quit", false},
  };
  for (const auto& c : cases) {
    const auto texts = op::page_lost_texts(c.names);
    EXPECT_EQ(texts.quit, c.quit) << (c.names.empty() ? "(none)" : c.names.front());
    EXPECT_EQ(texts.right_to_left, c.rtl) << (c.names.empty() ? "(none)" : c.names.front());
  }
  // Both share the quit label "Sair", so only the message tells the two Portuguese entries apart.
  EXPECT_NE(op::page_lost_texts({"pt_PT"}).message, op::page_lost_texts({"pt_BR"}).message);
  EXPECT_EQ(op::page_lost_texts({"en_GB"}).message,
            "Orvantance Pellit stopped working several times in a row and was not started again.");
}

}  // namespace
