// A command answered after its window (and so its command channel) is gone:
// the answer must be dropped without touching the channel. Built with the
// address sanitizer, which ends the run on any access to freed memory, and
// run with a display of its own.
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "framework/builder.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/window_linux.h"
#include "framework/tests/test_table.h"

namespace {

const char* kPage = R"(<!doctype html><html><body><script>
  window.__WEBVIEW_BRIDGE__.invoke('held', {});
  window.__WEBVIEW_BRIDGE__.invoke('queued', {});
</script></body></html>)";

// Polls `step` from the main loop until it returns true.
void poll_until(std::function<bool()> step) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      [](gpointer data) -> gboolean {
        return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      new std::function<bool()>(std::move(step)),
      [](gpointer data) { delete static_cast<std::function<bool()>*>(data); });
}

TEST(CommandChannelLifetime, AnAnswerAfterTheWindowIsGoneIsDropped) {
  static const fw::testing::TestTable table(std::map<std::string, std::string>{{"/index.html", kPage}});
  std::optional<fw::CommandReply> held;
  int queued_calls = 0;
  bool answered_late = false;

  fw::CommandSet commands;
  // The store's answer is still out when the window (and its channel) goes.
  commands.emplace("held", [&](fw::App&, const nlohmann::json&, fw::CommandReply reply) { held.emplace(std::move(reply)); });
  commands.emplace("queued", [&](fw::App&, const nlohmann::json&, fw::CommandReply) { ++queued_calls; });

  fw::Builder builder;
  builder.commands(std::move(commands)).setup([&](fw::App& app) -> fw::Result<> {
    poll_until([&] {
      if (!held) return false;
      app.impl().windows.clear();
      // Then the answer comes, and the run ends.
      held->resolve("too late");
      answered_late = true;
      app.exit(0);
      return true;
    });
    return {};
  });

  fw::Context context;
  context.identifier = "org.example.channel";
  context.product_name = "Channel";
  fw::WindowConfig window;
  window.label = "main";
  context.windows.push_back(window);
  context.assets = &table.table();
  auto app = builder.build(std::move(context), {"channel-test"});
  ASSERT_TRUE(app.ok()) << app.error();

  const guint guard = g_timeout_add_seconds(20, [](gpointer data) -> gboolean {
    static_cast<fw::App*>(data)->exit(3);
    return G_SOURCE_REMOVE;
  }, app.value().get());
  EXPECT_EQ(app.value()->run({}), 0);
  g_source_remove(guard);
  EXPECT_TRUE(answered_late);
  // The call behind the held one never started: calls run one at a time, and
  // their channel went before the first was answered.
  EXPECT_EQ(queued_calls, 0);
}

}  // namespace
