#include "shell/deep_links.h"

#include <iostream>

#include "framework/components/deep_link.h"
#include "shell/pending_link.h"

namespace op {

void handle_deep_link(fw::App& app, const std::string& link) {
  deliver_link(app.get_window("main"), app.state<PendingLink>(), link);
}

void on_page_load(fw::App& app, fw::Window& window, fw::PageLoad load) {
  page_loaded(window, app.state<PendingLink>(), load);
}

std::vector<std::string> restart_arguments(fw::App& app) {
  if (auto link = app.state<PendingLink>().peek()) return {*link};
  return {};
}

fw::Result<> setup_links(fw::App& app) {
  auto* deep_link = static_cast<fw::DeepLink*>(app.component(fw::DeepLink::kName));
  if (!deep_link) return {};
  if (auto registered = deep_link->register_all(app); !registered)
    std::cerr << "could not register the orvantancepellit:// scheme: " << registered.error() << "\n";

  // The first launch's own link was announced while the application was
  // being built, before anyone listened; it waits here for the first page.
  if (deep_link->current())
    adopt_startup_link(app.get_window("main"), app.state<PendingLink>(), *deep_link->current());

  app.listen(std::string(fw::DeepLink::kNewUrlEvent), [&app](const std::string& payload) {
    for (const auto& link : announced_links(payload)) handle_deep_link(app, link);
  });
  return {};
}

}  // namespace op
