#include "framework/linux/window_linux.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "framework/linux/app_impl.h"
#include "framework/linux/child_allocator.h"
#include "framework/linux/command_channel.h"
#include "framework/linux/downloads.h"
#include "framework/linux/frame_permissions.h"
#include "framework/linux/graphics_linux.h"
#include "framework/linux/web_context.h"
#include "framework/start_trace.h"

namespace fw::linux {

namespace {

void apply_background(GtkWidget* window, WebKitWebView* view, const Rgba& c) {
  GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view, &rgba);
  g_autofree char* css = g_strdup_printf("window { background-color: rgba(%u,%u,%u,%.3f); }", c.r, c.g, c.b,
                                         c.a / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace

void open_externally(const char* uri) {
  // Best effort: a desktop without a browser simply opens nothing.
  g_autoptr(GAppLaunchContext) context = outside_launch_context();
  g_app_info_launch_default_for_uri_async(uri, context, nullptr, nullptr, nullptr);
}

void LinuxWindow::decide(WebKitPolicyDecision* decision, Navigation verdict, const char* uri, bool pressed) {
  const Navigation outcome = unless_unasked(verdict, pressed);
  if (outcome != verdict) tell_unasked(uri);
  if (outcome == Navigation::Load) {
    webkit_policy_decision_use(decision);
    return;
  }
  if (outcome == Navigation::OpenOutside) open_externally(uri);
  webkit_policy_decision_ignore(decision);
}

void LinuxWindow::tell_unasked(const char* uri) {
  // The origin only: the address may carry what the page put into it. Once per origin, and
  // for a few origins only, so that a page cannot fill the log.
  constexpr size_t kOriginsTold = 32;
  const std::string origin = origin_of(uri ? uri : "").value_or("an unknown origin");
  if (unasked_told_.size() > kOriginsTold || !unasked_told_.insert(origin).second) return;
  if (unasked_told_.size() > kOriginsTold) {
    std::fprintf(stderr, "refused more addresses in the browser that did not come from the member's press; "
                         "no more are told\n");
    return;
  }
  std::fprintf(stderr, "refused to open an address of %s in the browser: it did not come from the member's press\n",
               origin.c_str());
}

void LinuxWindow::remember_press(const char* uri, bool pressed) {
  constexpr size_t kRemembered = 32;
  listed_requests_.emplace_back(uri ? uri : "", pressed);
  if (listed_requests_.size() > kRemembered) listed_requests_.pop_front();
}

bool LinuxWindow::pressed_for(const char* uri) {
  const std::string wanted = uri ? uri : "";
  for (auto it = listed_requests_.rbegin(); it != listed_requests_.rend(); ++it) {
    if (it->first != wanted) continue;
    const bool pressed = it->second;
    listed_requests_.erase(std::next(it).base());
    return pressed;
  }
  return false;
}

LinuxWindow::LinuxWindow(App& app, WebContext& web, const WindowConfig& config)
    : app_(app),
      label_(config.label),
      rules_{asset_origin(), config.frame_origins},
      restarts_(config.page_loss_limit, config.page_loss_period) {
  // Started again in place: the losses of the earlier life still count, and a window
  // that was hidden in the tray stays there.
  bool visible = config.visible;
  bool page_lost = false;
  if (const auto& earlier = app.impl().earlier_life) {
    if (auto it = earlier->page_losses.find(label_); it != earlier->page_losses.end()) restarts_.take_over(it->second);
    page_lost = restarts_.spent(RestartBudget::Clock::now());
    if (std::find(earlier->hidden_windows.begin(), earlier->hidden_windows.end(), label_) != earlier->hidden_windows.end())
      visible = false;
  }
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, config.title.c_str());
  gtk_window_set_default_size(win, config.size.width, config.size.height);
  gtk_window_set_resizable(win, config.resizable);
  gtk_window_set_decorated(win, config.decorations);
  gtk_window_set_deletable(win, config.closable);
  gtk_window_set_skip_taskbar_hint(win, config.skip_taskbar);
  gtk_window_set_keep_above(win, config.always_on_top);
  gtk_window_set_keep_below(win, config.always_on_bottom);
  gtk_window_set_accept_focus(win, config.focusable);
  gtk_window_set_focus_on_map(win, config.focus);
  if (config.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  if (config.min_size || config.max_size) {
    GdkGeometry geometry{};
    int mask = 0;
    if (config.min_size) {
      geometry.min_width = config.min_size->width;
      geometry.min_height = config.min_size->height;
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_size) {
      geometry.max_width = config.max_size->width;
      geometry.max_height = config.max_size->height;
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(win, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
  }
  auto& impl = app.impl();
  if (impl.context.default_icon) {
    const Icon& icon = *impl.context.default_icon;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                 static_cast<int>(icon.width * 4), nullptr, nullptr);
    gtk_window_set_icon(win, pixbuf);
    g_object_unref(pixbuf);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web.get(), "user-content-manager",
                                       content, nullptr));
  g_object_unref(content);  // the view keeps it
  refuse_device_requests_off_origin(content, asset_origin());
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, config.scripts);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(
      settings, web_views_accelerated() ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (config.background) apply_background(window_, view_, *config.background);

  channel_ = std::make_unique<CommandChannel>(app, content, [this] { return own_document_; });

  g_signal_connect(window_, "delete-event", G_CALLBACK(&LinuxWindow::on_delete), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&LinuxWindow::on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&LinuxWindow::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&LinuxWindow::on_create), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&LinuxWindow::on_permission), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&LinuxWindow::on_web_process_terminated), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(&LinuxWindow::on_load_failed), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(&LinuxWindow::on_context_menu), this);

  // The page's console stays out of it: the engine writes a failed request or socket with
  // its whole address (an invitation's token, a chat socket's credentials).
  if (start_traced()) {
    g_signal_connect_after(window_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
      static int draws = 0;
      if (++draws <= 3) trace_start("window-draw");
      return FALSE;
    }), nullptr);
  }
  trace_start("web-view");
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  start_uri_ = asset_origin() + "/" + (config.url.empty() ? std::string("index.html") : config.url);
  if (page_lost) show_page_lost();
  else webkit_web_view_load_uri(view_, start_uri_.c_str());
  if (config.maximized) gtk_window_maximize(win);
  if (config.fullscreen) gtk_window_fullscreen(win);
  if (visible) gtk_widget_show(window_);
  trace_start("window-shown");
}

LinuxWindow::~LinuxWindow() {
  if (restart_source_ != 0) g_source_remove(restart_source_);
  channel_.reset();
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    if (given_up_) {
      // No longer inside the window: it is ours alone (see show_page_lost).
      gtk_widget_destroy(GTK_WIDGET(view_));
      g_object_unref(view_);
    }
    gtk_widget_destroy(window_);
  }
}

void LinuxWindow::show() { gtk_widget_show(window_); }
void LinuxWindow::hide() { gtk_widget_hide(window_); }
void LinuxWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }
void LinuxWindow::set_focus() {
  // Raise and focus only: presenting would also map a minimised window
  // again, and leaving that state is unminimize()'s request, not this one's.
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk || !gtk_widget_get_visible(window_)) return;
  gdk_window_raise(gdk);
  gdk_window_focus(gdk, GDK_CURRENT_TIME);
}
bool LinuxWindow::is_visible() const { return gtk_widget_get_visible(window_); }

void LinuxWindow::eval(const std::string& script) {
  // Whatever the shell says to a page is meant for its own pages only.
  if (!own_document_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

std::string LinuxWindow::url() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

gboolean LinuxWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<LinuxWindow*>(data);
  auto& impl = self->app_.impl();
  WindowEvent event(WindowEvent::Kind::CloseRequested);
  for (auto& hook : impl.window_event_hooks) impl.guarded([&] { hook(self->app_, *self, event); });
  if (event.close_prevented()) return TRUE;
  // A window that may close ends the application (the framework keeps one
  // window per application).
  self->app_.exit(0);
  return TRUE;
}

void LinuxWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<LinuxWindow*>(data);
  static constexpr const char* kLoadSteps[] = {"load-started", "load-redirected", "load-committed", "load-finished"};
  trace_start(kLoadSteps[event]);
  // Only loads of the own origin get this far (see decide-policy); one that
  // is still refused when its answer comes never becomes the document.
  if (event == WEBKIT_LOAD_STARTED) self->refused_load_ = !is_asset_origin(webkit_web_view_get_uri(view));
  if (event == WEBKIT_LOAD_COMMITTED) {
    self->own_document_ = is_asset_origin(webkit_web_view_get_uri(view));
    // Whatever let it through, the window never keeps a document of another origin.
    if (!self->own_document_) {
      self->refused_load_ = true;
      self->return_to_start(false);
    }
  }
  if (self->refused_load_) return;
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  self->run_page_load_hooks(event == WEBKIT_LOAD_STARTED ? PageLoad::Started : PageLoad::Finished);
}

void LinuxWindow::run_page_load_hooks(PageLoad kind) {
  auto& impl = app_.impl();
  for (auto& hook : impl.page_load_hooks) impl.guarded([&] { hook(app_, *this, kind); });
}

void LinuxWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // Killed for its memory, crashed, or ended by the engine for what a page did: the
  // window is blank until a new process loads the page.
  static_cast<LinuxWindow*>(data)->return_to_start(true);
}

gboolean LinuxWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<LinuxWindow*>(data);
  // These leave the document shown as it is: a load given up for a newer one, a
  // response the policy turned down, a download.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
    return FALSE;
  // Anything else would leave the engine's error page as the window's document, which
  // no link reaches and nothing leads back from. Only the own page failing to load
  // counts against loading it again.
  self->refused_load_ = true;
  self->return_to_start(is_asset_origin(uri));
  return TRUE;
}

gboolean LinuxWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                      gpointer) {
  // The engine's menu offers to save what is under the pointer; the window saves only
  // what the own pages hand out (see downloads.h), and an entry that would do nothing goes.
  std::vector<WebKitContextMenuItem*> refused;
  for (GList* i = webkit_context_menu_get_items(menu); i; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    const char* target = nullptr;
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        target = webkit_hit_test_result_get_link_uri(hit);
        break;
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        target = webkit_hit_test_result_get_image_uri(hit);
        break;
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        target = webkit_hit_test_result_get_media_uri(hit);
        break;
      default:
        continue;
    }
    if (!is_own_download(target)) refused.push_back(item);
  }
  for (auto* item : refused) webkit_context_menu_remove(menu, item);
  return FALSE;
}

std::vector<RestartBudget::Clock::time_point> LinuxWindow::count_page_loss(RestartBudget::Clock::time_point now) {
  restarts_.allows_restart(now);
  return restarts_.losses();
}

void LinuxWindow::return_to_start(bool counts) {
  // Nothing of the process goes to what the view shows until the start page is back.
  own_document_ = false;
  if (given_up_ || restart_source_ != 0) return;
  if (counts && !restarts_.allows_restart(RestartBudget::Clock::now())) {
    show_page_lost();
    return;
  }
  // As for any page that starts loading: links that come meanwhile wait for it.
  run_page_load_hooks(PageLoad::Started);
  restart_source_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<LinuxWindow*>(data);
        self->restart_source_ = 0;
        webkit_web_view_load_uri(self->view_, self->start_uri_.c_str());
        return G_SOURCE_REMOVE;
      },
      this);
}

void LinuxWindow::show_page_lost() {
  given_up_ = true;
  // The view stays ours (the window's other requests still reach it), out of sight.
  g_object_ref(view_);
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 24);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  const Context& context = app_.context();
  const PageLostTexts texts = context.page_lost.value_or(PageLostTexts{
      context.product_name + " stopped working several times in a row and was not started again.", "Quit"});
  GtkWidget* label = gtk_label_new(texts.message.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  // Light on the window's dark ground.
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, "label { color: #f2ecfa; font-size: 13pt; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  GtkWidget* quit = gtk_button_new_with_label(texts.quit.c_str());
  gtk_widget_set_halign(quit, GTK_ALIGN_CENTER);
  g_signal_connect(quit, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
    static_cast<LinuxWindow*>(data)->app_.exit(0);
  }), this);
  for (GtkWidget* widget : {box, label, quit})
    gtk_widget_set_direction(widget, texts.right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), quit, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(quit);
  // The toolkit draws the focus only once a key was pressed; whoever finds this message
  // should see at once what Return or Space would press.
  gtk_window_set_focus_visible(GTK_WINDOW(window_), TRUE);
}

// Every navigation is decided before its request leaves; the main frame's
// next document is checked once more before it is shown, since a navigation
// does not say which frame it is for.
gboolean LinuxWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<LinuxWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = webkit_uri_request_get_uri(request);
    const char* method = webkit_uri_request_get_http_method(request);
    Navigation verdict = decide_main_document(self->rules_, uri ? uri : "", method ? method : "");
    if (verdict == Navigation::Load) return FALSE;  // the view's own handling of what it can show
    // The answer says nothing of the press; the navigation that asked for it did.
    self->decide(decision, verdict, uri, verdict == Navigation::OpenOutside && self->pressed_for(uri));
    return TRUE;
  }

  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  const bool pressed = webkit_navigation_action_is_user_gesture(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No second window: an outside page goes to the browser, the rest is refused.
    Navigation verdict = decide_main_document(self->rules_, uri ? uri : "", method ? method : "");
    self->decide(decision, verdict == Navigation::Load ? Navigation::Refuse : verdict, uri, pressed);
    return TRUE;
  }
  const Navigation verdict = decide_navigation(self->rules_, uri ? uri : "", method ? method : "");
  // A listed origin loads here, and may yet turn out to be the main frame's next document.
  if (verdict == Navigation::Load && !is_asset_origin(uri)) self->remember_press(uri, pressed);
  self->decide(decision, verdict, uri, pressed);
  return TRUE;
}

// window.open() asks for a window here without a policy decision first.
GtkWidget* LinuxWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<LinuxWindow*>(data);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  const Navigation verdict = decide_main_document(self->rules_, uri ? uri : "", method ? method : "");
  const Navigation outcome = unless_unasked(verdict, webkit_navigation_action_is_user_gesture(action));
  if (outcome == Navigation::OpenOutside) open_externally(uri);
  else if (verdict == Navigation::OpenOutside) self->tell_unasked(uri);
  return nullptr;
}

gboolean LinuxWindow::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  // Camera, microphone and location are asked for by the application's own
  // pages; nothing else is granted. Frames of other origins never get this far
  // (see frame_permissions.h): the request does not say which frame made it.
  bool own = static_cast<LinuxWindow*>(data)->own_document_;
  if (own && (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace fw::linux
