#include "framework/linux/tray_linux.h"

#include <glib/gstdio.h>

#include "framework/linux/app_impl.h"
#include "framework/linux/desktop_entry.h"
#include "framework/linux/icon_png.h"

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
  app_indicator_set_title(indicator, tray->config_.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(tray->menu_));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return tray;
}

TrayIcon::~TrayIcon() {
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
