// The shell with the tests' page: the product's context, whose window may
// also show the tests' controller in frames (a page of another origin).
#include <cstdlib>

#include "context/application_context.h"
#include "context/embedded_assets.h"
#include "shell/run_shell.h"
#include "shell/tests/test_controller.h"

int main(int argc, char** argv) {
  return op::run_shell_with(argc, argv, [] {
    fw::Context context = op::create_application_context(op::embedded_assets());
    for (auto& window : context.windows) {
      window.frame_origins.push_back(op::testing::kControllerOrigin);
      // A test that kills the window's web process again and again (more than the
      // page-lost message allows within a minute) says how many it will.
      if (const char* losses = std::getenv("OP_TEST_PAGE_LOSSES")) window.page_loss_limit = std::strtoul(losses, nullptr, 10);
    }
    op::testing::admit_test_driver(context);
    // The page holds an image of the controller back to keep its first load open.
    context.content_security_policy->allow("frame-src", {op::testing::kControllerOrigin})
        .allow("img-src", {op::testing::kControllerOrigin});
    return context;
  });
}
