/*
 * Sets up the tray and handles its menu and window closing. setup_tray fails when the context has
 * no default icon. Otherwise it builds a two-item menu ("show" and "quit") labelled with the
 * product name, turns off the menu on left click, and sends selections to on_tray_menu. A close
 * request is cancelled and the window hidden.
 */
#include "shell/tray.h"

namespace op {

fw::Result<> setup_tray(fw::App& app) {
  const fw::Context& context = app.context();
  if (!context.default_icon) return fw::error("the application context has no default window icon");
  fw::TrayConfig tray;
  tray.menu = {{"show", "Open " + context.product_name, true}, {"quit", "Quit", true}};
  tray.icon = *context.default_icon;
  tray.tooltip = context.product_name;
  tray.menu_on_left_click = false;
  tray.on_menu = &on_tray_menu;
  return app.add_tray(std::move(tray));
}

void on_tray_menu(fw::App& app, const std::string& item_id) {
  if (item_id == "show") {
    // Unlike a second launch, the tray brings the window back without
    // un-minimising it.
    if (fw::Window* main = app.get_window("main")) {
      main->show();
      main->set_focus();
    }
  } else if (item_id == "quit") {
    app.exit(0);
  }
}

void on_close_requested(fw::App&, fw::Window& window, fw::WindowEvent& event) {
  if (event.kind() != fw::WindowEvent::Kind::CloseRequested) return;
  event.prevent_close();
  window.hide();
}

}  // namespace op
