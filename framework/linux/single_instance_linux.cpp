#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <glib.h>

#include "framework/app.h"
#include "framework/components/deep_link.h"
#include "framework/components/handover_message.h"
#include "framework/components/single_instance.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/handover_socket.h"
#include "framework/linux/instance_lock.h"
#include "framework/linux/runtime_dir.h"
#include "framework/linux/window_linux.h"
#include "framework/restart_state.h"

namespace fw {
namespace {

using linux_impl::HandoverSend;
using linux_impl::HandoverServer;
using linux_impl::InstanceLock;

using Clock = std::chrono::steady_clock;

// Generous: the running instance may be busy starting its web view.
constexpr std::chrono::seconds kHandoverTimeout{30};
// Between a failed hand-over and the next look at the lock.
constexpr std::chrono::milliseconds kFirstPause{20};
constexpr std::chrono::milliseconds kLongestPause{250};
// How long a holder of the lock may go without listening (it takes the lock
// just before it starts to listen) before this launch stops waiting for it.
constexpr std::chrono::seconds kListenerWait{2};

// An undeterminable or non-UTF-8 folder travels as "".
std::string working_directory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd || !g_utf8_validate(cwd.get(), -1, nullptr)) return {};
  return cwd.get();
}

class SingleInstance : public Component {
 public:
  explicit SingleInstance(SecondInstanceCallback callback) : callback_(std::move(callback)) {}

  std::string_view name() const override { return "single-instance"; }

  Result<> initialize(App& app) override {
    // Whatever goes wrong here only costs the one-instance guarantee; the
    // program itself still runs.
    auto dir = linux_impl::user_runtime_dir();
    if (!dir) return {};
    const std::string base = dir.value() + "/" + app.context().identifier;
    const std::string lock_path = base + "-sim";
    const std::string socket_path = base + "-siw";
    // Started again in place: still the first instance, with the same lock and the same
    // socket, on which launches meanwhile have waited.
    if (take_over(app, lock_path, socket_path)) return {};
    const std::string text = handover::encode_text(working_directory(), app.args());
    const auto frame = handover::frame(handover::kCopyDataId, text);

    // The holder of the lock may end before it takes this launch's hand-over (it
    // failed to start), or may not be listening yet: then the lock is tried
    // again, and this launch becomes the first instance or hands over to
    // whoever did.
    const auto deadline = Clock::now() + kHandoverTimeout;
    // Since when the holder has not been listening; the epoch while it has been.
    Clock::time_point unheard_since{};
    for (auto pause = kFirstPause;; pause = std::min(pause * 2, kLongestPause)) {
      auto lock = InstanceLock::try_acquire(lock_path);
      if (!lock) return {};
      if (lock.value()) {
        become_first(app, std::move(*lock.value()), socket_path);
        return {};
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      const HandoverSend sent = left.count() > 0 ? linux_impl::send_handover(socket_path, frame, left) : HandoverSend::Failed;
      if (sent == HandoverSend::Delivered) handed_over();
      // Answered, so handled there (the window came forward), but not with this launch's link.
      if (auto undelivered = not_delivered(sent)) return error(*undelivered);
      // A holder that lives on without listening: from then on, this launch
      // runs as an ordinary instance that never receives hand-overs.
      if (sent != HandoverSend::NoListener) unheard_since = {};
      else if (unheard_since == Clock::time_point{}) unheard_since = Clock::now();
      const bool unheard_too_long = unheard_since != Clock::time_point{} && Clock::now() - unheard_since >= kListenerWait;
      if (Clock::now() + pause >= deadline || unheard_too_long) {
        callback_ = nullptr;
        return {};
      }
      std::this_thread::sleep_for(pause);
    }
  }

  void before_restart(App&, RestartState& state) override {
    if (!lock_ || !server_) return;
    for (auto [name, fd] : {std::pair{kKeptLock, lock_->fd()}, std::pair{kKeptSocket, server_->listening_fd()}}) {
      ::fcntl(fd, F_SETFD, 0);
      state.kept_fds[name] = fd;
    }
  }

  void on_exit(App&) override {
    // Socket first: once the lock is free a new instance may bind the same path.
    server_.reset();
    lock_.reset();
  }

 private:
  static constexpr const char* kKeptLock = "single-instance-lock";
  static constexpr const char* kKeptSocket = "single-instance-socket";

  bool take_over(App& app, const std::string& lock_path, const std::string& socket_path) {
    const auto& earlier = app.impl().earlier_life;
    if (!earlier) return false;
    const auto lock_fd = earlier->kept_fds.find(kKeptLock);
    const auto socket_fd = earlier->kept_fds.find(kKeptSocket);
    if (lock_fd == earlier->kept_fds.end() || socket_fd == earlier->kept_fds.end()) return false;
    auto lock = InstanceLock::adopt(lock_fd->second, lock_path);
    if (!lock) {
      ::close(socket_fd->second);
      return false;
    }
    auto server = HandoverServer::adopt(socket_fd->second, socket_path, [this, &app](handover::Message message) {
      return on_handover(app, message);
    });
    if (!server) {
      become_first(app, std::move(*lock), socket_path);
      return true;
    }
    lock_ = std::move(*lock);
    server_ = std::move(server);
    return true;
  }

  void become_first(App& app, InstanceLock lock, const std::string& socket_path) {
    lock_ = std::move(lock);
    // Holding the lock means no live instance owns a socket file there.
    ::unlink(socket_path.c_str());
    auto server = HandoverServer::listen(socket_path, [this, &app](handover::Message message) {
      return on_handover(app, message);
    });
    if (server) server_ = std::move(server.value());
  }

  [[noreturn]] void handed_over() {
    // Nothing of this process was set up yet beyond the components before
    // this one; flush what the streams hold and end without a window.
    std::fflush(nullptr);
    std::exit(0);
  }

  // What to tell the member when the running instance answered without taking this launch's link.
  static std::optional<std::string> not_delivered(HandoverSend sent) {
    switch (sent) {
      case HandoverSend::ArgumentsDropped:
        return "the arguments are too long to hand over to the running instance (more than " +
               std::to_string(handover::kMaxMessageBytes) + " bytes); it was brought forward without them";
      case HandoverSend::LinkRefused:
        return std::string("the running instance was brought forward but took no link from the arguments");
      case HandoverSend::Malformed:
        return std::string("the running instance could not read the hand-over");
      case HandoverSend::LinkNotDelivered:
        return std::string("the running instance was brought forward, but its page stopped working, so the link did not reach it");
      default:
        return std::nullopt;
    }
  }

  linux_impl::HandoverOutcome on_handover(App& app, const handover::Message& message) {
    bool taken = false;
    // A throwing hook must end the loop the framework's way, not unwind
    // through GLib's dispatch.
    app.impl().guarded([&] {
      // The link is delivered (or kept pending) before the window comes forward.
      auto* deep_link = dynamic_cast<DeepLink*>(app.component(DeepLink::kName));
      if (deep_link && !message.arguments_dropped) taken = deep_link->handle_args(app, message.args);
      if (callback_) callback_(app, message.args, message.cwd);
    });
    // A launch with nothing after the program path only asks for the window.
    const bool wanted_something = message.args.size() > 1;
    if (wanted_something && !taken) return linux_impl::HandoverOutcome::LinkRefused;
    // Taken, but every window gave up on its page: the link waits for a page that never comes.
    const auto& windows = app.impl().windows;
    const bool no_page = !windows.empty() && std::ranges::all_of(windows, [](const auto& w) { return w->page_lost(); });
    return taken && no_page ? linux_impl::HandoverOutcome::LinkNotDelivered : linux_impl::HandoverOutcome::Handled;
  }

  SecondInstanceCallback callback_;
  std::optional<InstanceLock> lock_;
  std::unique_ptr<HandoverServer> server_;
};

}  // namespace

std::unique_ptr<Component> make_single_instance(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstance>(std::move(callback));
}

}  // namespace fw
