#pragma once
// The page's commands for small secrets: secure_get, secure_set and
// secure_delete, kept in the desktop's secret store under the application
// identifier.
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/command.h"
#include "framework/secret_store.h"

namespace op {

// The three commands; each takes the application identifier from the App it
// is called with.
fw::CommandSet secure_storage_commands(std::shared_ptr<fw::SecretStore> store);

// The commands' bodies. Each answers `reply` once the store has answered, or
// at once when the arguments or limits already decide the call.
void secure_get(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                fw::CommandReply reply);
void secure_set(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                fw::CommandReply reply);
void secure_delete(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                   fw::CommandReply reply);

}  // namespace op
