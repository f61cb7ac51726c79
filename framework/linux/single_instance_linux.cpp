#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <glib.h>

#include "framework/app.h"
#include "framework/components/deep_link.h"
#include "framework/components/handover_message.h"
#include "framework/components/single_instance.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/handover_socket.h"
#include "framework/linux/instance_lock.h"
#include "framework/linux/runtime_dir.h"

namespace fw {
namespace {

using linux_impl::HandoverSend;
using linux_impl::HandoverServer;
using linux_impl::InstanceLock;

// Generous: the running instance may be busy starting its web view.
constexpr std::chrono::seconds kHandoverTimeout{30};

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
    auto lock = InstanceLock::try_acquire(base + "-sim");
    if (!lock) return {};
    const std::string socket_path = base + "-siw";

    if (!lock.value()) {
      hand_over_or_continue(app, socket_path);
      return {};
    }
    lock_ = std::move(*lock.value());
    // Holding the lock means no live instance owns a socket file there.
    ::unlink(socket_path.c_str());
    auto server = HandoverServer::listen(socket_path, [this, &app](handover::Message message) {
      on_handover(app, message);
    });
    if (server) server_ = std::move(server.value());
    return {};
  }

  void on_exit(App&) override {
    // Socket first: once the lock is free a new instance may bind the same path.
    server_.reset();
    lock_.reset();
  }

 private:
  void hand_over_or_continue(App& app, const std::string& socket_path) {
    const std::string text = handover::encode_text(working_directory(), app.args());
    const auto frame = handover::frame(handover::kCopyDataId, text);
    const HandoverSend sent = linux_impl::send_handover(socket_path, frame, kHandoverTimeout);
    if (sent != HandoverSend::Delivered && sent != HandoverSend::ArgumentsDropped) {
      // Runs as an ordinary instance that never receives hand-overs.
      callback_ = nullptr;
      return;
    }
    if (sent == HandoverSend::ArgumentsDropped) {
      std::fprintf(stderr,
                   "the arguments are too long to hand over to the running instance (more than %zu bytes); "
                   "it was brought forward without them\n",
                   handover::kMaxMessageBytes);
    }
    // Nothing of this process was set up yet beyond the components before
    // this one; flush what the streams hold and end without a window.
    std::fflush(nullptr);
    std::exit(0);
  }

  void on_handover(App& app, const handover::Message& message) {
    // A throwing hook must end the loop the framework's way, not unwind
    // through GLib's dispatch.
    app.impl().guarded([&] {
      // The link is delivered (or kept pending) before the window comes forward.
      auto* deep_link = dynamic_cast<DeepLink*>(app.component(DeepLink::kName));
      if (deep_link && !message.arguments_dropped) deep_link->handle_args(app, message.args);
      if (callback_) callback_(app, message.args, message.cwd);
    });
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
