/*
 * Brings the main window forward for a later launch; if there is no main window, nothing happens.
 */
#include "shell/second_instance.h"

namespace op {

void on_second_instance(fw::App& app, const std::vector<std::string>&, const std::string&) {
  fw::Window* main = app.get_window("main");
  if (!main) return;
  main->show();
  main->unminimize();
  main->set_focus();
}

}  // namespace op
