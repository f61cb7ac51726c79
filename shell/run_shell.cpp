/*
 * Builds the shell application and runs it until it ends, turning each start-up failure into one
 * line on standard error and exit status 101. The builder wires in single-instance handling, the
 * PendingLink state, the deep-link and autostart components, the page's commands and the hooks.
 * The application context is created on its own thread, and build receives it together with the
 * arguments. Setup runs the link step and then the tray.
 */
#include "shell/run_shell.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "context/application_context.h"
#include "framework/builder.h"
#include "framework/components/autostart.h"
#include "framework/components/deep_link.h"
#include "framework/components/single_instance.h"
#include "framework/secret_store.h"
#include "framework/start_trace.h"
#include "shell/context_thread.h"
#include "shell/deep_links.h"
#include "shell/pending_link.h"
#include "shell/second_instance.h"
#include "shell/secure_storage.h"
#include "shell/tray.h"
#include "shell/web_storage.h"

namespace op {

namespace {

constexpr int kFailureStatus = 101;

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  return kFailureStatus;
}

// A failed link step stops setup before the tray. setup_links reports a registration error itself
// and still returns success, so that error alone does not stop it.
fw::Result<> run_setup(fw::App& app) {
  auto links = setup_links(app);
  fw::trace_start("links");
  if (!links) return links;
  return setup_tray(app);
}

// The page's own commands: the secret store's and the storage's.
fw::CommandSet shell_commands() {
  fw::CommandSet commands = secure_storage_commands(fw::make_platform_secret_store());
  commands.merge(web_storage_commands());
  return commands;
}

fw::Builder shell_builder() {
  fw::Builder builder;
  builder.component(fw::make_single_instance(&on_second_instance))
      .manage(std::make_shared<PendingLink>())
      .component(std::make_unique<fw::DeepLink>())
      .component(std::make_unique<fw::Autostart>())
      .commands(shell_commands())
      .on_page_load(&on_page_load)
      .setup(&run_setup)
      .on_window_event(&on_close_requested)
      .on_restart(&restart_arguments);
  return builder;
}

}  // namespace

int run_shell_with(int argc, char** argv, ContextFactory create_context) {
  fw::trace_start("main");
  std::vector<std::string> args(argv, argv + argc);
  fw::Builder builder = shell_builder();

  // The context is created before the app is built; each failure kind has its own message and all
  // of them exit with 101.
  ContextOutcome outcome = create_context_on_thread(create_context);
  switch (outcome.kind) {
    case ContextOutcome::Kind::ThreadNotStarted:
      return fail("unable to create thread with 8MiB stack");
    case ContextOutcome::Kind::CreationFailed:
      return fail("failed to create the generated application context: " + outcome.detail);
    case ContextOutcome::Kind::Ready:
      break;
  }

  fw::trace_start("context");
  auto app = builder.build(std::move(*outcome.context), std::move(args));
  if (!app) return fail("error while running the Orvantance Pellit desktop shell: " + app.error());

  try {
    // run returns the exit status; a hook failure during the loop arrives as HookFailure and also
    // ends with 101.
    return app.value()->run([](fw::App&, fw::RunEvent) {});
  } catch (const fw::HookFailure& failure) {
    return fail(failure.message);
  }
}

int run_shell(int argc, char** argv, const fw::AssetTable& assets) {
  return run_shell_with(argc, argv, [&assets] { return create_application_context(assets); });
}

}  // namespace op
