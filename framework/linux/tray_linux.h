#pragma once
// A status-notifier tray icon with its menu.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/linux/bus_gate.h"
#include "framework/linux/gobject_ptr.h"
#include "framework/result.h"
#include "framework/tray.h"

namespace fw::linux {

class TrayIcon {
 public:
  // The icon is written into the first of `icon_dirs` that takes it.
  static Result<std::unique_ptr<TrayIcon>> create(App& app, TrayConfig config, const std::string& id,
                                                   const std::vector<std::string>& icon_dirs);
  ~TrayIcon();

 private:
  struct ItemBinding {
    TrayIcon* tray;
    std::string id;
  };
  TrayIcon(App& app, TrayConfig config) : app_(app), config_(std::move(config)) {}
  static void on_activate(GtkMenuItem*, gpointer binding);
  void hold_bus_until_connected();
  static void on_toggle(gpointer tray, GObject*, gboolean is_last);
  void release_bus();

  App& app_;
  TrayConfig config_;
  GPtr<AppIndicator> indicator_;
  // While set, the indicator's reference is a toggle reference (see hold_bus_until_connected).
  std::unique_ptr<BusGate> bus_gate_;
  GtkWidget* menu_ = nullptr;  // sunk reference
  std::vector<std::unique_ptr<ItemBinding>> bindings_;
};

}  // namespace fw::linux
