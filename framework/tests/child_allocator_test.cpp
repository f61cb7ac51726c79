#include "framework/linux/child_allocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::linux {
namespace {

TEST(FixedMmapThreshold, AddsTheThresholdUnlessTheUserSetOne) {
  struct Case {
    const char* tunables;
    const char* expected;
  } cases[] = {
      {"", "glibc.malloc.mmap_threshold=131072"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072"},
      {"glibc.malloc.mmap_threshold=65536", "glibc.malloc.mmap_threshold=65536"},
      {"glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=1",
       "glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=1"},
      // A longer name that only begins like it is another tunable.
      {"glibc.malloc.mmap_threshold_x=1", "glibc.malloc.mmap_threshold_x=1:glibc.malloc.mmap_threshold=131072"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_fixed_mmap_threshold(c.tunables), c.expected) << c.tunables;
}

std::string launch_value(GAppLaunchContext* context) {
  g_auto(GStrv) env = g_app_launch_context_get_environment(context);
  const char* value = g_environ_getenv(env, kTunablesVariable);
  return value ? value : "<unset>";
}

TEST(FixedMmapThreshold, ReachesTheHelpersButNotTheProgramsOpenedForTheUser) {
  g_setenv(kTunablesVariable, "glibc.malloc.arena_max=2", TRUE);
  fix_child_allocator();
  const char* written = g_getenv(kTunablesVariable);
  // A second call (the web context after the program's start) does not write the environment
  // again: by then other threads read it.
  fix_child_allocator();
  EXPECT_EQ(g_getenv(kTunablesVariable), written);
  EXPECT_STREQ(g_getenv(kTunablesVariable), "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072");
  g_autoptr(GAppLaunchContext) outside = outside_launch_context();
  EXPECT_EQ(launch_value(outside), "glibc.malloc.arena_max=2");
}

TEST(FixedMmapThreshold, LeavesAThresholdTheUserSetByTheOlderVariable) {
  g_setenv(kTunablesVariable, "glibc.malloc.arena_max=2", TRUE);
  g_setenv(kMmapThresholdVariable, "65536", TRUE);
  fix_child_allocator();
  EXPECT_STREQ(g_getenv(kTunablesVariable), "glibc.malloc.arena_max=2");
  g_unsetenv(kMmapThresholdVariable);
}

// A program that starts itself again hands on the environment as the user set it, so the
// new life records the user's setting, not the fixed one.
TEST(FixedMmapThreshold, TheEnvironmentAsTheUserSetIt) {
  g_setenv(kTunablesVariable, "glibc.malloc.arena_max=2", TRUE);
  fix_child_allocator();
  const std::string fixed = std::string(kTunablesVariable) + "=" + g_getenv(kTunablesVariable);
  EXPECT_EQ(as_the_user_set_it({"A=1", fixed, "B=2"}),
            (std::vector<std::string>{"A=1", "B=2", std::string(kTunablesVariable) + "=glibc.malloc.arena_max=2"}));
  // A name that only begins like it stays.
  const std::string longer = std::string(kTunablesVariable) + "_X=1";
  EXPECT_EQ(as_the_user_set_it({longer, fixed}),
            (std::vector<std::string>{longer, std::string(kTunablesVariable) + "=glibc.malloc.arena_max=2"}));
}

}  // namespace
}  // namespace fw::linux
