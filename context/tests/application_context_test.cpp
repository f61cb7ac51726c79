#include "context/application_context.h"

#include <gtest/gtest.h>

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

}  // namespace
