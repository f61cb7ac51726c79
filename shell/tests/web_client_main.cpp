// The shell with the real web client and the page driver loaded first on every
// page: the product's context, with the driver let in.
#include "context/application_context.h"
#include "context/embedded_assets.h"
#include "shell/run_shell.h"
#include "shell/tests/test_controller.h"

int main(int argc, char** argv) {
  return op::run_shell_with(argc, argv, [] {
    fw::Context context = op::create_application_context(op::embedded_assets());
    op::testing::admit_test_driver(context);
    return context;
  });
}
