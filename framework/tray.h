/*
 * Configures a tray icon: its icon, tooltip and menu items, and a callback that receives the App
 * and the id of the chosen item.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/context.h"

namespace fw {

class App;

struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
};

struct TrayConfig {
  Icon icon;
  std::string tooltip;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(App&, const std::string& item_id)> on_menu;
};

}  // namespace fw
