#pragma once
#include <string>

#include "framework/app.h"
#include "framework/result.h"
#include "framework/window.h"

namespace op {

// The tray part of the set-up step: the two-item menu and the tray icon.
fw::Result<> setup_tray(fw::App& app);
void on_tray_menu(fw::App& app, const std::string& item_id);

// Closing the window hides it; the page stays loaded.
void on_close_requested(fw::App& app, fw::Window& window, fw::WindowEvent& event);

}  // namespace op
