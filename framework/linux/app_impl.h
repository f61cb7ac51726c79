#pragma once
// State behind fw::App, shared by the Linux backend's files.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/app.h"
#include "framework/builder.h"
#include "framework/command.h"
#include "framework/component.h"
#include "framework/context.h"
#include "framework/restart_state.h"

namespace fw::linux {
class LinuxWindow;
class WebContext;
class TrayIcon;
}  // namespace fw::linux

namespace fw {

struct App::Impl {
  Impl();
  ~Impl();
  Context context;
  std::vector<std::string> args;
  std::vector<std::unique_ptr<Component>> components;
  std::map<std::type_index, std::shared_ptr<void>> states;
  CommandSet commands;
  std::vector<PageLoadHook> page_load_hooks;
  std::vector<SetupHook> setup_hooks;
  std::vector<WindowEventHook> window_event_hooks;
  std::vector<RestartHook> restart_hooks;
  // What this process's earlier life left, when it was started again in place.
  std::optional<RestartState> earlier_life;

  std::unique_ptr<linux::WebContext> web_context;
  std::vector<std::unique_ptr<linux::LinuxWindow>> windows;
  std::vector<std::unique_ptr<linux::TrayIcon>> trays;

  struct ListenerEntry {
    ListenerId id;
    std::string event;
    Listener listener;
  };
  std::vector<ListenerEntry> listeners;
  ListenerId next_listener = 1;

  GMainLoop* loop = nullptr;
  bool running = false;
  int exit_code = 0;
  bool exit_requested = false;
  std::optional<std::string> failure;  // first failure inside a hook
  bool exited = false;

  App* app = nullptr;

  // Runs a hook unless an earlier hook failed; a failure (exception) stops all
  // further hooks and ends the loop, and run() re-raises it.
  template <class F>
  void guarded(F&& f) {
    if (failure) return;
    try {
      f();
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (const HookFailure& e) {
      fail(e.message);
    } catch (...) {
      fail("unknown failure");
    }
  }
  void fail(std::string message);
  void run_exit_once();
};

}  // namespace fw
