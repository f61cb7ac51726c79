/*
 * Collects registrations in one ordered list and turns them into an App in build(). Each Builder
 * call appends a Registration with one member set. build() sorts these into the Impl's tables in
 * the order given, initializes the components in that order, and only then opens the display.
 * build() consumes the list by emptying it.
 */
#include <gtk/gtk.h>

#include "framework/builder.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/child_allocator.h"
#include "framework/linux/restart_in_place.h"
#include "framework/start_trace.h"

namespace fw {

// build() tests the members in declaration order; an entry whose member is empty, such as a null
// hook, matches no branch and is dropped.
struct Builder::Registration {
  std::unique_ptr<Component> component = {};
  std::optional<std::type_index> state_type = {};
  std::shared_ptr<void> state = {};
  std::optional<CommandSet> commands = {};
  PageLoadHook page_load = {};
  SetupHook setup = {};
  WindowEventHook window_event = {};
  RestartHook restart = {};
};

Builder::Builder() = default;
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::component(std::unique_ptr<Component> component) {
  list_.push_back(Registration{.component = std::move(component)});
  return *this;
}

Builder& Builder::manage_erased(std::type_index type, std::shared_ptr<void> state) {
  list_.push_back(Registration{.state_type = type, .state = std::move(state)});
  return *this;
}

Builder& Builder::commands(CommandSet commands) {
  list_.push_back(Registration{.commands = std::move(commands)});
  return *this;
}

Builder& Builder::on_page_load(PageLoadHook hook) {
  list_.push_back(Registration{.page_load = std::move(hook)});
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  list_.push_back(Registration{.setup = std::move(hook)});
  return *this;
}

Builder& Builder::on_window_event(WindowEventHook hook) {
  list_.push_back(Registration{.window_event = std::move(hook)});
  return *this;
}

Builder& Builder::on_restart(RestartHook hook) {
  list_.push_back(Registration{.restart = std::move(hook)});
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context, std::vector<std::string> args) {
  // The environment is changed while the program has no other thread yet: a later setenv
  // would race every getenv of GTK's, GLib's and D-Bus's threads.
  auto earlier_life = linux::take_over_earlier_life();
  linux::fix_child_allocator();
  auto impl = std::make_unique<App::Impl>();
  impl->earlier_life = std::move(earlier_life);
  impl->context = std::move(context);
  impl->args = std::move(args);
  std::vector<Component*> order;
  for (auto& r : list_) {
    if (r.component) {
      order.push_back(r.component.get());
      impl->components.push_back(std::move(r.component));
    } else if (r.state_type) {
      // Managing the same type twice keeps the later state.
      impl->states[*r.state_type] = std::move(r.state);
    } else if (r.commands) {
      // A command name given again replaces the earlier command.
      for (auto& [name, command] : *r.commands) impl->commands[name] = std::move(command);
    } else if (r.page_load) {
      impl->page_load_hooks.push_back(std::move(r.page_load));
    } else if (r.setup) {
      impl->setup_hooks.push_back(std::move(r.setup));
    } else if (r.window_event) {
      impl->window_event_hooks.push_back(std::move(r.window_event));
    } else if (r.restart) {
      impl->restart_hooks.push_back(std::move(r.restart));
    }
  }
  list_.clear();
  auto app = std::make_unique<App>(std::move(impl));

  // Components start in registration order; a second launch of a
  // single-instance application ends inside its component, before any
  // display is opened.
  for (Component* c : order) {
    auto started = c->initialize(*app);
    // The first component that fails ends the build with its name as a prefix, and the components
    // after it are not initialized.
    if (!started) return error(std::string(c->name()) + ": " + started.error());
    trace_start(c->name());
  }
  // Failing to open the display returns an error instead of aborting, after every component has
  // initialized.
  if (!gtk_init_check(nullptr, nullptr)) return error("cannot open the display");
  trace_start("gtk-init");
  return app;
}

}  // namespace fw
