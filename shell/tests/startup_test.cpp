// Exit statuses and messages of start-up, each run in a child process so that
// the real start-up code may end the process as it does in production.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "context/application_context.h"
#include "framework/tests/temp_xdg_home.h"
#include "shell/context_thread.h"
#include "shell/run_shell.h"

namespace {

// `status` is the child's exit code, or -1 when the pipe could not be made or the child did not
// exit normally.
struct ChildOutcome {
  int status = -1;
  std::string stderr_text;
};

// Runs `body` in a child with stderr captured; the child's return value is its exit status.
template <class F>
ChildOutcome in_child(F body) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  pid_t pid = fork();
  // In the child, stderr goes into the pipe, and std::_Exit ends it with body's result without
  // running the exit handlers or static destructors copied from the test process.
  if (pid == 0) {
    close(pipefd[0]);
    dup2(pipefd[1], STDERR_FILENO);
    std::_Exit(body());
  }
  // The parent closes its write end so that read() sees end-of-file once the child's end is
  // closed.
  close(pipefd[1]);
  ChildOutcome out;
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.stderr_text.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

fw::AssetTable empty_table() { return {}; }

TEST(Startup, ContextCreationRunsOnAThreadWithAnEightMebibyteStack) {
  size_t stack = 0;
  bool other_thread = false;
  pthread_t main_thread = pthread_self();
  // The lambda reads its own thread's stack size and thread identity; 8 * 1024 * 1024 is 8388608
  // bytes.
  auto outcome = op::create_context_on_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(pthread_self(), main_thread);
    return fw::Context{};
  });
  EXPECT_EQ(outcome.kind, op::ContextOutcome::Kind::Ready);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
}

TEST(Startup, FailingContextCreationEndsWith101AndANotice) {
  fw::testing::TempXdgHome home;
  auto out = in_child([] {
    char arg0[] = "orvantance-pellit-desktop";
    char* argv[] = {arg0, nullptr};
    // The context factory throws, and the child must print the exception text in one notice line
    // and exit with 101.
    return op::run_shell_with(1, argv, []() -> fw::Context { throw std::runtime_error("no table"); });
  });
  EXPECT_EQ(out.status, 101);
  EXPECT_EQ(out.stderr_text, "failed to create the generated application context: no table\n");
}

TEST(Startup, AnApplicationThatCannotBeBuiltEndsWith101) {
  fw::testing::TempXdgHome home;
  auto runtime = home.root() / "run";
  std::filesystem::create_directories(runtime);
  // owner_all gives the runtime directory mode 0700; with DISPLAY and WAYLAND_DISPLAY removed
  // there is no display, and only the message prefix is checked.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  auto out = in_child([&] {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    static fw::AssetTable table = empty_table();
    char arg0[] = "orvantance-pellit-desktop";
    char* argv[] = {arg0, nullptr};
    return op::run_shell(1, argv, table);
  });
  EXPECT_EQ(out.status, 101);
  EXPECT_EQ(out.stderr_text.rfind("error while running the Orvantance Pellit desktop shell: ", 0), 0u)
      << out.stderr_text;
}

}  // namespace
