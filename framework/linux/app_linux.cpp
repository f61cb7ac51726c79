/*
 * Implements App on the Linux backend over the shared Impl state. run() creates a GLib main loop
 * and queues a high-priority idle step that builds the web context and the configured windows,
 * then calls the handler with Ready and runs every set-up hook. It then blocks in the loop until
 * exit() or a failure quits it. Hooks and listeners run through Impl::guarded, which records the
 * first exception; run() re-raises it after the components' on_exit has run.
 */
#include <gtk/gtk.h>

#include <algorithm>

#include "framework/linux/app_impl.h"
#include "framework/linux/restart_in_place.h"
#include "framework/linux/runtime_dir.h"
#include "framework/linux/tray_linux.h"
#include "framework/linux/web_context.h"
#include "framework/linux/window_linux.h"
#include "framework/start_trace.h"

namespace fw {

App::Impl::Impl() = default;
App::Impl::~Impl() = default;

// Only the first failure is kept; quitting the loop here makes run() return and re-raise it.
// Before the loop exists, the message is only stored.
void App::Impl::fail(std::string message) {
  if (failure) return;
  failure = std::move(message);
  if (loop) g_main_loop_quit(loop);
}

// The exited flag lets both run() and the destructor call this while each component's on_exit runs
// once.
void App::Impl::run_exit_once() {
  if (exited) return;
  exited = true;
  // Reverse order, so a component can rely on the ones registered before it.
  for (auto it = components.rbegin(); it != components.rend(); ++it) (*it)->on_exit(*app);
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->app = this; }

// Components exit before trays, windows and the web context are destroyed, and the windows, which
// were created with the web context, go before it.
App::~App() {
  impl_->run_exit_once();
  impl_->trays.clear();
  impl_->windows.clear();
  impl_->web_context.reset();
  if (impl_->loop) g_main_loop_unref(impl_->loop);
}

const Context& App::context() const { return impl_->context; }
const std::vector<std::string>& App::args() const { return impl_->args; }

Window* App::get_window(std::string_view label) {
  for (auto& w : impl_->windows)
    if (w->label() == label) return w.get();
  return nullptr;
}

void* App::state_ptr(std::type_index type) {
  auto it = impl_->states.find(type);
  // Asking for a type that was never managed throws HookFailure with the type's
  // implementation-defined name.
  if (it == impl_->states.end()) throw HookFailure{std::string("state not managed: ") + type.name()};
  return it->second.get();
}

Component* App::component(std::string_view name) {
  for (auto& c : impl_->components)
    if (c->name() == name) return c.get();
  return nullptr;
}

ListenerId App::listen(std::string event, Listener listener) {
  // Ids start at 1 and only grow, so two live listeners never share one.
  ListenerId id = impl_->next_listener++;
  impl_->listeners.push_back({id, std::move(event), std::move(listener)});
  return id;
}

void App::unlisten(ListenerId id) {
  auto& l = impl_->listeners;
  // Removing an unknown id does nothing.
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.id == id; }), l.end());
}

void App::emit(std::string_view event, const std::string& payload) {
  // Listeners registered at this moment; one that registers more while
  // running does not see this event.
  std::vector<Listener> now;
  for (const auto& e : impl_->listeners)
    if (e.event == event) now.push_back(e.listener);
  // Each listener runs guarded: once one throws, the rest of this event's listeners are skipped.
  for (auto& listener : now) impl_->guarded([&] { listener(payload); });
}

Result<> App::add_tray(TrayConfig config) {
  std::string id = impl_->context.identifier;
  // Dots become underscores in the tray's id: "com.example.app" gives "com_example_app"; the
  // folders keep the identifier unchanged.
  std::replace(id.begin(), id.end(), '.', '_');
  // The icon must be a file: in the cache folder, or, when that cannot be
  // written, in the private runtime folder.
  const std::string& identifier = impl_->context.identifier;
  std::vector<std::string> dirs;
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), identifier.c_str(), "tray", nullptr);
  dirs.emplace_back(cache);
  // The runtime folder is added only when user_runtime_dir yields one.
  if (auto runtime = linux_impl::user_runtime_dir()) dirs.push_back(runtime.value() + "/" + identifier + "-tray");
  auto tray = linux::TrayIcon::create(*this, std::move(config), id, dirs);
  if (!tray) return Error{tray.error()};
  impl_->trays.push_back(std::move(tray.value()));
  return {};
}

void App::clear_website_data(std::function<void(Result<>)> done) {
  // Before run()'s ready step has made a web context, done is called at once, in the caller's
  // frame, with an error.
  if (!impl_->web_context) return done(error("the web view has not started"));
  impl_->web_context->clear_data(std::move(done));
}

void App::exit(int code) {
  impl_->exit_code = code;
  impl_->exit_requested = true;
  // An exit requested before run() only sets the code and flag; run() then skips the loop
  // altogether.
  if (impl_->loop && g_main_loop_is_running(impl_->loop)) g_main_loop_quit(impl_->loop);
}

int App::run(RunHandler handler) {
  auto& impl = *impl_;
  impl.loop = g_main_loop_new(nullptr, FALSE);
  struct ReadyData {
    App* app;
    RunHandler* handler;
  } ready{this, &handler};

  // When the loop starts: create the configured windows, then the set-up hooks.
  guint ready_source = g_idle_add_full(G_PRIORITY_HIGH, [](gpointer data) -> gboolean {
    auto* r = static_cast<ReadyData*>(data);
    App& app = *r->app;
    auto& impl = *app.impl_;
    // Any throw in this step, a failed set-up hook included, stops the remaining hooks and quits
    // the loop through fail().
    impl.guarded([&] {
      trace_start("loop");
      impl.web_context = std::make_unique<linux::WebContext>(impl.context);
      trace_start("web-context");
      for (const auto& config : impl.context.windows) {
        if (!config.create) continue;
        impl.windows.push_back(std::make_unique<linux::LinuxWindow>(app, *impl.web_context, config));
      }
      // The handler sees Ready after the windows exist and before any set-up hook.
      if (*r->handler) (*r->handler)(app, RunEvent::Ready);
      for (auto& hook : impl.setup_hooks) {
        auto result = hook(app);
        if (!result) throw HookFailure{"Failed to setup app: " + result.error()};
      }
      trace_start("setup-hooks");
    });
    // Returning G_SOURCE_REMOVE makes this step run once.
    return G_SOURCE_REMOVE;
  }, &ready, nullptr);

  if (!impl.exit_requested) {
    linux::RestartOnHelperDeath keep_going(*this);
    impl.running = true;
    g_main_loop_run(impl.loop);
    impl.running = false;
  }
  // The ready step points at this frame; it must not outlive it.
  if (GSource* pending = g_main_context_find_source_by_id(nullptr, ready_source)) g_source_destroy(pending);
  // Exit is reported only when nothing failed; on_exit runs in either case, before the failure is
  // thrown.
  if (handler && !impl.failure) handler(*this, RunEvent::Exit);
  impl.run_exit_once();
  if (impl.failure) throw HookFailure{*impl.failure};
  return impl.exit_code;
}

}  // namespace fw
