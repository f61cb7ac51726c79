#pragma once
// What the tests' controller on the loopback interface needs of a shell under
// test: the page driver that every test page loads talks to the controller and
// runs the scripts a test sends it. Nothing else of the policy changes.
#include "framework/context.h"

namespace op::testing {

inline constexpr const char* kControllerOrigin = "http://127.0.0.1:47811";

inline void admit_test_driver(fw::Context& context) {
  if (!context.content_security_policy) return;
  context.content_security_policy->allow("connect-src", {kControllerOrigin}).allow("script-src", {"'unsafe-eval'"});
}

}  // namespace op::testing
