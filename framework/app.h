#pragma once
// The application handle handed to every hook and component.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/context.h"
#include "framework/result.h"
#include "framework/tray.h"
#include "framework/window.h"

namespace fw {

class Component;

using ListenerId = uint64_t;
using Listener = std::function<void(const std::string& payload)>;

enum class RunEvent { Ready, ExitRequested, Exit };
using RunHandler = std::function<void(App&, RunEvent)>;

class App {
 public:
  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Context& context() const;
  // The process arguments, program path first.
  const std::vector<std::string>& args() const;

  Window* get_window(std::string_view label);

  template <class T>
  T& state() {
    return *static_cast<T*>(state_ptr(typeid(T)));
  }

  // Components by name ("single-instance", "deep-link", "autostart").
  Component* component(std::string_view name);

  // Synchronous events: emit() calls every listener registered at that moment.
  ListenerId listen(std::string event, Listener listener);
  void unlisten(ListenerId id);
  void emit(std::string_view event, const std::string& payload);

  Result<> add_tray(TrayConfig config);

  // Removes what pages of every origin keep in the web view's storage (local
  // and session storage, databases, cookies, the cache), files included;
  // `done` gets the outcome once it is gone.
  void clear_website_data(std::function<void(Result<>)> done);

  // Ends the event loop; run() then returns `code`.
  void exit(int code);

  // Runs the event loop until exit(); returns the exit code. A failure inside
  // a hook ends the loop and is re-raised from here as HookFailure.
  int run(RunHandler handler);

  Impl& impl() { return *impl_; }

 private:
  void* state_ptr(std::type_index type);
  std::unique_ptr<Impl> impl_;
};

// A hook failed while the loop ran (set-up step or any other hook).
struct HookFailure {
  std::string message;
};

}  // namespace fw
