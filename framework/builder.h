#pragma once
// Configures an application. Every registration keeps its place in one list;
// build() initialises the components in that order.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"
#include "framework/component.h"
#include "framework/context.h"
#include "framework/result.h"
#include "framework/window.h"

namespace fw {

using PageLoadHook = std::function<void(App&, Window&, PageLoad)>;
using SetupHook = std::function<Result<>(App&)>;
using WindowEventHook = std::function<void(App&, Window&, WindowEvent&)>;
// The arguments (after the program path) that the program starts with when the
// framework starts it again in place, for what is waiting at that moment.
using RestartHook = std::function<std::vector<std::string>(App&)>;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& component(std::unique_ptr<Component> component);

  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    return manage_erased(typeid(T), std::static_pointer_cast<void>(std::move(state)));
  }

  Builder& commands(CommandSet commands);
  Builder& on_page_load(PageLoadHook hook);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);
  Builder& on_restart(RestartHook hook);

  // Consumes the builder. `args` are the process arguments, program path first.
  Result<std::unique_ptr<App>> build(Context context, std::vector<std::string> args);

  struct Registration;

 private:
  Builder& manage_erased(std::type_index type, std::shared_ptr<void> state);
  std::vector<Registration> list_;
};

}  // namespace fw
