#include "framework/linux/tray_linux.h"

#include <glib/gstdio.h>

#include "framework/linux/app_impl.h"
#include "framework/linux/desktop_entry.h"
#include "framework/linux/icon_png.h"
#include "framework/start_trace.h"

namespace fw::linux {

namespace {

// The status-notifier protocol names icons by file, so the pixels are written
// once as a PNG into a folder of the application's own.
Result<std::string> write_icon(const Icon& icon, const std::string& dir, const std::string& name) {
  auto png = icon_png(icon);
  if (!png) return Error{"the tray icon: " + png.error()};
  g_autofree char* path = g_build_filename(dir.c_str(), (name + ".png").c_str(), nullptr);
  if (auto written = xdg::write_atomically(path, png.value()); !written)
    return error("cannot write the tray icon: " + written.error());
  return std::string(path);
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(App& app, TrayConfig config, const std::string& id,
                                                   const std::vector<std::string>& icon_dirs) {
  std::string icon_name = id + "-tray";
  std::string icon_dir;
  std::string failures;
  for (const std::string& dir : icon_dirs) {
    auto written = write_icon(config.icon, dir, icon_name);
    if (written) {
      icon_dir = dir;
      break;
    }
    failures += (failures.empty() ? "" : "; ") + written.error();
  }
  if (icon_dir.empty()) return error(failures.empty() ? "no folder for the tray icon" : failures);

  std::unique_ptr<TrayIcon> tray(new TrayIcon(app, std::move(config)));
  tray->menu_ = gtk_menu_new();
  g_object_ref_sink(tray->menu_);
  for (const MenuItem& item : tray->config_.menu) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    auto binding = std::make_unique<ItemBinding>(ItemBinding{tray.get(), item.id});
    g_signal_connect(widget, "activate", G_CALLBACK(&TrayIcon::on_activate), binding.get());
    tray->bindings_.push_back(std::move(binding));
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu_), widget);
  }
  gtk_widget_show_all(tray->menu_);

  AppIndicator* indicator = app_indicator_new_with_path(id.c_str(), icon_name.c_str(),
                                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                        icon_dir.c_str());
  if (!indicator) return error("cannot create the tray icon");
  tray->indicator_ = GPtr<AppIndicator>(indicator);
  tray->hold_bus_until_connected();
  app_indicator_set_title(indicator, tray->config_.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(tray->menu_));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  trace_start("tray-created");
  return tray;
}

// The indicator looks the tray host's watcher up and fetches its own session
// bus connection in two independent asynchronous steps, and builds its watcher
// proxy from that connection as soon as the watcher's answer arrives. On a
// loaded machine the answer can come first: the proxy is then built on no
// connection (a GLib critical on standard error) and the item never registers
// with the host. So the session bus's incoming messages, that answer among
// them, wait until the indicator has its connection. The library holds a
// reference to the indicator until then; a toggle reference tells when that
// one is gone.
void TrayIcon::hold_bus_until_connected() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;  // no bus: nothing to race with
  bus_gate_ = BusGate::close(bus, std::chrono::seconds(1));
  g_object_unref(bus);
  GObject* object = G_OBJECT(indicator_.get());
  g_object_add_toggle_ref(object, &TrayIcon::on_toggle, this);
  g_object_unref(object);
}

void TrayIcon::on_toggle(gpointer tray, GObject*, gboolean is_last) {
  if (is_last) static_cast<TrayIcon*>(tray)->release_bus();
}

void TrayIcon::release_bus() {
  if (!bus_gate_) return;
  trace_start("tray-connected");
  auto gate = std::move(bus_gate_);
  GObject* object = G_OBJECT(indicator_.get());
  g_object_ref(object);
  g_object_remove_toggle_ref(object, &TrayIcon::on_toggle, this);
  gate.reset();
}

TrayIcon::~TrayIcon() {
  release_bus();
  if (indicator_) app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
  if (menu_) {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void TrayIcon::on_activate(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<ItemBinding*>(data);
  TrayIcon* tray = binding->tray;
  if (!tray->config_.on_menu) return;
  auto& impl = tray->app_.impl();
  impl.guarded([&] { tray->config_.on_menu(tray->app_, binding->id); });
}

}  // namespace fw::linux
