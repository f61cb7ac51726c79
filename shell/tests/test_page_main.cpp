// The shell with the tests' page: the product's context, whose window may
// also show the tests' controller in frames (a page of another origin).
#include "context/application_context.h"
#include "context/embedded_assets.h"
#include "shell/run_shell.h"

int main(int argc, char** argv) {
  return op::run_shell_with(argc, argv, [] {
    fw::Context context = op::create_application_context(op::embedded_assets());
    for (auto& window : context.windows) window.frame_origins = {"http://127.0.0.1:47811"};
    return context;
  });
}
