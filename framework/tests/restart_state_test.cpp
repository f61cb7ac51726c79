/*
 * Checks that encode_restart_state and decode_restart_state round-trip every field of
 * RestartState. The decoder keeps only values of the expected kind and range and fails outright on
 * input that is not an object or not complete. is_helper_death_at_start is also checked: it
 * accepts only the launcher's two lost-pid reports.
 */
#include "framework/restart_state.h"

#include <gtest/gtest.h>

#include "framework/linux/restart_in_place.h"

namespace {

using namespace std::chrono_literals;
using Clock = fw::RestartBudget::Clock;

TEST(RestartState, RoundTripsWhatThePageLossesHiddenWindowsAndChildrenWere) {
  fw::RestartState state;
  const Clock::time_point now = Clock::now();
  // Times one millisecond apart, plus an equal pair, must come back exactly.
  state.page_losses["main"] = {now - 30s, now - 1ms, now};
  // An entry with no losses survives the round trip as an empty list.
  state.page_losses["empty"] = {};
  state.hidden_windows = {"main"};
  state.children = {4242, 17};
  state.kept_fds = {{"lock", 7}, {"socket", 0}};
  state.inherited_fds = {3, 251};
  state.pid = 4100;
  state.started = 123456789012;
  const auto back = fw::decode_restart_state(fw::encode_restart_state(state));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->page_losses, state.page_losses);
  EXPECT_EQ(back->hidden_windows, state.hidden_windows);
  EXPECT_EQ(back->children, state.children);
  EXPECT_EQ(back->kept_fds, state.kept_fds);
  EXPECT_EQ(back->inherited_fds, state.inherited_fds);
  EXPECT_EQ(back->pid, state.pid);
  EXPECT_EQ(back->started, state.started);
}

TEST(RestartState, KeepsOnlyWhatIsOfTheRightKind) {
  EXPECT_FALSE(fw::decode_restart_state("").has_value());
  EXPECT_FALSE(fw::decode_restart_state("[1,2]").has_value());
  EXPECT_FALSE(fw::decode_restart_state("{\"losses\":").has_value());
  // Wrong values are dropped one by one rather than failing the whole decode. Non-integer losses
  // ("x", 2.5), a losses entry that is not a list, a non-string hidden name, children that are not
  // positive ints (including 4294967296), and negative or text descriptors all go. Inherited
  // descriptors 0 to 2 are dropped, and a bad pid or start time becomes 0.
  const auto state = fw::decode_restart_state(
      R"({"losses":{"main":[1,"x",2.5,3],"other":"no"},"hidden":["main",7],"children":[0,-1,12,"13",4294967296],)"
      R"("fds":{"lock":3,"bad":-1,"text":"4"},"inherited":[0,2,3,"4"],"pid":-5,"started":"7"})");
  ASSERT_TRUE(state.has_value());
  // Integers are read as nanoseconds since the clock's epoch, so 1 becomes time_point(1ns).
  EXPECT_EQ(state->page_losses.at("main"), (std::vector<Clock::time_point>{Clock::time_point(1ns), Clock::time_point(3ns)}));
  EXPECT_EQ(state->page_losses.count("other"), 0u);
  EXPECT_EQ(state->hidden_windows, std::vector<std::string>{"main"});
  EXPECT_EQ(state->children, std::vector<int>{12});
  EXPECT_EQ(state->kept_fds, (std::map<std::string, int>{{"lock", 3}}));
  EXPECT_EQ(state->inherited_fds, std::vector<int>{3}) << "0 to 2 are the program's own anyway";
  EXPECT_EQ(state->pid, 0);
  EXPECT_EQ(state->started, 0);
}

// Only the launcher giving up on a helper that never reported its process id starts the
// program again; every other fatal message ends it as before.
TEST(RestartInPlace, OnlyTheLaunchersLostPidReportStartsAgain) {
  // The text after the first sentence does not stop a match.
  EXPECT_TRUE(fw::linux::is_helper_death_at_start(
      "readPIDFromPeer: Unexpected short read from PID socket. (This usually means the auxiliary "
      "process crashed immediately. Investigate that instead!)"));
  EXPECT_TRUE(fw::linux::is_helper_death_at_start("Failed to read pid from child process"));
  // Null and empty text are never a match.
  EXPECT_FALSE(fw::linux::is_helper_death_at_start(nullptr));
  EXPECT_FALSE(fw::linux::is_helper_death_at_start(""));
  // The phrase appearing later in another message is not enough.
  EXPECT_FALSE(fw::linux::is_helper_death_at_start("Unable to spawn a new child process: Failed to read pid"));
  EXPECT_FALSE(fw::linux::is_helper_death_at_start("Cannot open display"));
}

}  // namespace
