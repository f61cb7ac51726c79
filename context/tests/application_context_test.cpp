#include "context/application_context.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "context/embedded_assets.h"
#include "framework/navigation_policy.h"

namespace {

fw::NavigationRules main_window_rules() {
  const fw::Context context = op::create_application_context(op::embedded_assets());
  return {"app://localhost", context.windows.at(0).frame_origins};
}

// The map pages come from the backend the client was built for; frames may load them, and
// nothing else from outside, while the window itself never shows them.
TEST(ApplicationContext, FramesMayShowTheBackendOriginOnly) {
  const auto rules = main_window_rules();
  ASSERT_EQ(rules.frame_origins.size(), 1u);
  const std::string map = std::string(OP_BACKEND_ORIGIN) + "/maps/people.html";
  EXPECT_EQ(fw::decide_navigation(rules, map, "GET"), fw::Navigation::Load);
  EXPECT_EQ(fw::decide_navigation(rules, "https://maps.example.org/people.html", "GET"), fw::Navigation::OpenOutside);
  EXPECT_EQ(fw::decide_main_document(rules, map, "GET"), fw::Navigation::OpenOutside);
}

// The policy the program ships with (the window's test builds add what their page driver
// needs: its eval and its controller): scripts of the own origin and the stored pages' own
// inline scripts only, frames of the backend only, no plugins.
TEST(ApplicationContext, PagesAreServedWithTheStrictPolicy) {
  const fw::Context context = op::create_application_context(op::embedded_assets());
  ASSERT_TRUE(context.content_security_policy.has_value());
  std::map<std::string, std::vector<std::string>> directives;
  for (const auto& [name, sources] : context.content_security_policy->directives()) directives[name] = sources;
  EXPECT_EQ(directives["default-src"], std::vector<std::string>{"'self'"});
  EXPECT_EQ(directives["script-src"], std::vector<std::string>{"'self'"});
  EXPECT_EQ(directives["object-src"], std::vector<std::string>{"'none'"});
  EXPECT_EQ(directives["frame-src"], std::vector<std::string>{OP_BACKEND_ORIGIN});
  EXPECT_EQ(directives["base-uri"], std::vector<std::string>{"'self'"});
  const std::string header = context.content_security_policy->header(context.assets->global_script_hashes);
  const auto script_src = header.substr(header.find("script-src"), header.find(';', header.find("script-src")) - header.find("script-src"));
  EXPECT_EQ(script_src.find("unsafe"), std::string::npos) << script_src;
}

}  // namespace
