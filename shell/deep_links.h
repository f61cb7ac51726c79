#pragma once
// The shell's side of deep links: registering the schemes, listening for
// links and handing them to the page in the window "main".
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/result.h"
#include "framework/window.h"

namespace op {

void handle_deep_link(fw::App& app, const std::string& link);

// The page-load hook.
void on_page_load(fw::App& app, fw::Window& window, fw::PageLoad load);

// What the program starts with when the framework starts it again in place:
// the link that waits for the page, which it then takes as its own first link.
std::vector<std::string> restart_arguments(fw::App& app);

// The link part of the set-up step. A registration error is reported on
// standard error and start-up goes on.
fw::Result<> setup_links(fw::App& app);

}  // namespace op
