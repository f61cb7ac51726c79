/*
 * Registers clear_web_storage, which asks the app to clear website data and replies once that
 * finishes: null on success, or the prefixed error text.
 */
#include "shell/web_storage.h"

#include <memory>

#include "framework/app.h"

namespace op {

fw::CommandSet web_storage_commands() {
  fw::CommandSet commands;
  commands["clear_web_storage"] = [](fw::App& app, const nlohmann::json&, fw::CommandReply reply) {
    // The outcome comes back later; the reply is move-only.
    auto shared = std::make_shared<fw::CommandReply>(std::move(reply));
    app.clear_website_data([shared](fw::Result<> cleared) {
      if (cleared) shared->resolve(nullptr);
      else shared->reject("Could not clear the web view's storage: " + cleared.error());
    });
  };
  return commands;
}

}  // namespace op
