/*
 * Loads the configured URL schemes, then offers the process's own command line to handle_args,
 * which stores an accepted link as current and emits it as a one-element JSON array.
 */
#include "framework/components/deep_link.h"

#include <nlohmann/json.hpp>

#include "framework/app.h"
#include "framework/components/deep_link_settings.h"

namespace fw {

Result<> DeepLink::initialize(App& app) {
  auto schemes = deep_link_schemes(app.context().plugins);
  if (!schemes) return error(schemes.error());
  schemes_ = std::move(schemes.value());
  // A start without a link is not an error.
  handle_args(app, app.args());
  return {};
}

bool DeepLink::handle_args(App& app, const std::vector<std::string>& args) {
  auto link = accept_link(args, schemes_);
  if (!link) return false;
  current_ = *link;
  // accept_link only lets valid UTF-8 through, so the dump cannot throw.
  app.emit(kNewUrlEvent, nlohmann::json::array({*link}).dump());
  return true;
}

}  // namespace fw
