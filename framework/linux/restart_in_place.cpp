#include "framework/linux/restart_in_place.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/component.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/child_allocator.h"
#include "framework/linux/window_linux.h"

extern char** environ;

namespace fw::linux {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a network process to write what it holds once its connection is gone.
constexpr std::chrono::seconds kHelperWait{3};

std::vector<int> own_children() {
  std::vector<int> children;
  const std::string tasks = "/proc/self/task";
  g_autoptr(GDir) dir = g_dir_open(tasks.c_str(), 0, nullptr);
  if (!dir) return children;
  while (const char* task = g_dir_read_name(dir)) {
    std::ifstream list(tasks + "/" + task + "/children");
    for (int pid; list >> pid;) children.push_back(pid);
  }
  return children;
}

// This process's start time, in clock ticks since boot: field 22 of its stat line, counted
// after the command name (which may hold blanks and parentheses).
long long own_start_time() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  for (int at = 3; at <= 22 && fields >> field; ++at)
    if (at == 22) return std::strtoll(field.c_str(), nullptr, 10);
  return 0;
}

// The open descriptors besides 0 to 2 (of the moment: the list's own goes with it).
std::vector<int> open_fds() {
  std::vector<int> fds;
  g_autoptr(GDir) dir = g_dir_open("/proc/self/fd", 0, nullptr);
  if (!dir) return fds;
  while (const char* name = g_dir_read_name(dir)) {
    const int fd = std::atoi(name);
    if (fd > 2) fds.push_back(fd);
  }
  return fds;
}

std::vector<int> inheritable_fds() {
  std::vector<int> fds = open_fds();
  std::erase_if(fds, [](int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; });
  return fds;
}

// The descriptors this process was started with (those a program it starts would inherit), seen
// before main() and before any library could open one of its own; every later life is told them.
std::vector<int> g_inherited_fds = inheritable_fds();

bool is_engine_helper(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name.starts_with("WebKit");
}

// Carries out the restart; returns only when the new image could not be started.
void restart(App& app) {
  auto& impl = app.impl();
  // Before anything of the engine's was set up, there is no page to come back to.
  if (impl.windows.empty()) return;
  std::fprintf(stderr, "the web engine's helper process ended as it started; starting again\n");

  RestartState state;
  const auto now = Clock::now();
  for (auto& window : impl.windows) {
    state.page_losses[window->label()] = window->count_page_loss(now);
    if (!window->is_visible()) state.hidden_windows.push_back(window->label());
  }
  state.children = own_children();
  state.pid = ::getpid();
  state.started = own_start_time();
  state.inherited_fds = g_inherited_fds;
  for (auto& component : impl.components) component->before_restart(app, state);

  std::vector<std::string> args{impl.args.empty() ? std::string("/proc/self/exe") : impl.args.front()};
  for (auto& hook : impl.restart_hooks) {
    try {
      for (auto& arg : hook(app)) args.push_back(std::move(arg));
    } catch (...) {
      // Then the program starts again without what the hook would have kept.
    }
  }
  std::vector<std::string> environment;
  const std::string prefix = std::string(kRestartStateVariable) + "=";
  for (char** entry = environ; entry && *entry; ++entry)
    if (!std::string_view(*entry).starts_with(prefix)) environment.emplace_back(*entry);
  environment = as_the_user_set_it(std::move(environment));
  environment.push_back(prefix + encode_restart_state(state));

  std::vector<char*> argv, envp;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // What the libraries of this life opened without closing it on exec would otherwise pile up,
  // one life after the other, and reach every program a later life starts.
  for (int fd : open_fds()) {
    const bool kept = std::ranges::any_of(state.kept_fds, [fd](const auto& entry) { return entry.second == fd; }) ||
                      std::ranges::find(g_inherited_fds, fd) != g_inherited_fds.end();
    if (!kept) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
  std::fflush(nullptr);
  ::execve("/proc/self/exe", argv.data(), envp.data());
  std::fprintf(stderr, "could not start again: %s\n", std::strerror(errno));
}

void on_fatal(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  if (is_helper_death_at_start(message)) restart(*static_cast<App*>(data));
  // Any other fatal message, or a restart that could not be made: the abort follows as it would have.
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

bool is_helper_death_at_start(const char* message) {
  if (!message) return false;
  const std::string_view text(message);
  // The launcher's texts when the helper's pid report never came (WebKitGTK 2.4x-2.50).
  return text.starts_with("readPIDFromPeer:") || text.starts_with("Failed to read pid from child process");
}

RestartOnHelperDeath::RestartOnHelperDeath(App& app) {
  handler_ = g_log_set_handler(nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                               &on_fatal, &app);
}

RestartOnHelperDeath::~RestartOnHelperDeath() { g_log_remove_handler(nullptr, handler_); }

std::optional<RestartState> take_over_earlier_life() {
  const char* text = std::getenv(kRestartStateVariable);
  auto state = text ? decode_restart_state(text) : std::nullopt;
  ::unsetenv(kRestartStateVariable);
  // Whoever starts the program may set the variable too: only an earlier life of this very
  // process is heard, else its descriptors, children, losses and hidden windows would be
  // taken from anyone (and a descriptor that is not what it says would be closed).
  if (state && (state->pid != ::getpid() || state->started == 0 || state->started != own_start_time()))
    state.reset();
  if (!state) return std::nullopt;
  g_inherited_fds = state->inherited_fds;

  std::vector<int> helpers;
  for (int pid : state->children) {
    if (is_engine_helper(pid)) {
      helpers.push_back(pid);
    } else {
      // Someone else's program the earlier life opened (a browser): only reaped once it ends.
      g_child_watch_add(pid, [](GPid, gint, gpointer) {}, nullptr);
    }
  }
  const auto deadline = Clock::now() + kHelperWait;
  while (!helpers.empty()) {
    std::erase_if(helpers, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    if (helpers.empty()) break;
    if (Clock::now() >= deadline) {
      for (int pid : helpers) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return state;
}

}  // namespace fw::linux
