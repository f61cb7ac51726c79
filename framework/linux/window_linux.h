#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/context.h"
#include "framework/navigation_policy.h"
#include "framework/restart_budget.h"
#include "framework/window.h"

namespace fw {
class App;
}

namespace fw::linux {

class CommandChannel;
class WebContext;

class LinuxWindow : public Window {
 public:
  LinuxWindow(App& app, WebContext& web, const WindowConfig& config);
  ~LinuxWindow() override;

  const std::string& label() const override { return label_; }
  void show() override;
  void hide() override;
  void unminimize() override;
  void set_focus() override;
  bool is_visible() const override;
  void eval(const std::string& script) override;
  std::string url() const override;
  bool page_lost() const override { return given_up_; }

  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  // Counts one more loss of the page at `now` (for a restart in place); the losses that count.
  std::vector<RestartBudget::Clock::time_point> count_page_loss(RestartBudget::Clock::time_point now);
  WebKitWebView* web_view() const { return view_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);

  // Carries out `verdict` for a navigation the member's press did or did not start.
  void decide(WebKitPolicyDecision* decision, Navigation verdict, const char* uri, bool pressed);
  // Says on standard error that an address was not opened outside for want of a press.
  void tell_unasked(const char* uri);
  // Whether the navigation to an address of a listed frame origin came from a press, for
  // the main frame's answer to it (which does not say).
  void remember_press(const char* uri, bool pressed);
  bool pressed_for(const char* uri);
  void run_page_load_hooks(PageLoad kind);
  // The page is gone, or the window shows something other than its own page:
  // load the start page again (soon, outside the signal that told of it), or,
  // when `counts` and the page keeps getting lost, give up with a message.
  void return_to_start(bool counts);
  void show_page_lost();

  App& app_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<CommandChannel> channel_;
  NavigationRules rules_;
  // A load that will not become the window's document (refused when its
  // answer came): neither its start nor its end is a page load.
  bool refused_load_ = false;
  // Whether the document the view shows now is of the application's own
  // origin; nothing of the process is handed to any other document.
  bool own_document_ = false;
  std::string start_uri_;
  std::deque<std::pair<std::string, bool>> listed_requests_;
  std::set<std::string> unasked_told_;
  RestartBudget restarts_;
  guint restart_source_ = 0;
  bool given_up_ = false;
};

// Opens an http(s) address in the user's default browser.
void open_externally(const char* uri);

}  // namespace fw::linux
