// The event loop's handling of hooks: a failing set-up step or hook ends the
// loop and comes back out of run(). Needs a display (run under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "framework/builder.h"

namespace {

std::unique_ptr<fw::App> build(fw::Builder builder) {
  fw::Context context;
  context.identifier = "org.example.loop";
  context.product_name = "Loop";
  auto app = builder.build(std::move(context), {"loop-test"});
  if (!app) return nullptr;
  return std::move(app.value());
}

// Run by the CTest entry that gives them a display of their own (xvfb-run);
// a DISPLAY inherited from elsewhere may not answer.
#define NEED_DISPLAY() \
  if (!std::getenv("FW_LOOP_TESTS_DISPLAY")) GTEST_SKIP() << "needs the display of its own CTest entry"

TEST(AppLoop, AFailingSetupStepEndsTheLoopWithItsMessage) {
  NEED_DISPLAY();
  int later_setups = 0;
  fw::Builder builder;
  builder.setup([](fw::App&) -> fw::Result<> { return fw::error("the tray icon cannot be built"); })
      .setup([&](fw::App&) -> fw::Result<> {
        ++later_setups;
        return {};
      });
  auto app = build(std::move(builder));
  ASSERT_TRUE(app);
  try {
    app->run({});
    FAIL() << "run() returned normally";
  } catch (const fw::HookFailure& failure) {
    EXPECT_EQ(failure.message, "Failed to setup app: the tray icon cannot be built");
  }
  EXPECT_EQ(later_setups, 0);
}

TEST(AppLoop, AThrowingListenerStopsFurtherHooks) {
  NEED_DISPLAY();
  int second_calls = 0;
  fw::Builder builder;
  builder.setup([&](fw::App& app) -> fw::Result<> {
    app.listen("ping", [](const std::string&) { throw std::runtime_error("listener broke"); });
    app.listen("ping", [&](const std::string&) { ++second_calls; });
    app.emit("ping", "{}");
    return {};
  });
  auto app = build(std::move(builder));
  ASSERT_TRUE(app);
  EXPECT_THROW(app->run({}), fw::HookFailure);
  EXPECT_EQ(second_calls, 0);
}

TEST(AppLoop, ExitEndsRunWithTheCode) {
  NEED_DISPLAY();
  fw::Builder builder;
  builder.setup([](fw::App& app) -> fw::Result<> {
    app.exit(7);
    return {};
  });
  auto app = build(std::move(builder));
  ASSERT_TRUE(app);
  EXPECT_EQ(app->run({}), 7);
}

}  // namespace
