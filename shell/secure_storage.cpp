/*
 * Implements the three secure-storage commands over an asynchronous secret store. Each body first
 * turns the call's key into a checked SecretItem and rejects at once on a bad argument, a NUL in
 * the key or an exceeded limit. It then hands the item to the store with a callback that answers
 * the reply. The reply is move-only but the store's callbacks must be copyable, so the reply is
 * moved into a shared_ptr first. Secret text these bodies hold is wiped once it has been answered
 * or handed on.
 */
#include "shell/secure_storage.h"

#include <utility>

#include "framework/app.h"
#include "shell/secure_entry.h"
#include "shell/secure_storage_errors.h"
#include "shell/utf_text.h"

namespace op {
namespace {

// The store's callbacks must be copyable; the reply is not.
using SharedReply = std::shared_ptr<fw::CommandReply>;

SharedReply share(fw::CommandReply reply) { return std::make_shared<fw::CommandReply>(std::move(reply)); }

// The checked entry for the call's key, or the text the call was rejected with.
fw::Result<fw::SecretItem> checked_item(std::string_view identifier, const nlohmann::json& args,
                                        std::string_view command) {
  auto key = fw::string_arg(args, command, "key");
  if (!key) return fw::error(key.error());
  // The store's attributes are C strings: "a\0b" and "a\0c" would both name "a".
  if (key->find('\0') != std::string::npos)
    return fw::error("Platform secure storage failure: a key cannot contain a NUL character");
  SecureEntry entry = secure_entry(*key, identifier);
  if (auto limits = check_entry_limits(entry); !limits) return fw::error(limits.error());
  return secret_item(entry, identifier);
}

void answer_done(const SharedReply& reply, const std::optional<fw::SecretError>& error) {
  if (error) reply->reject(secure_storage_error_text(*error));
  else reply->resolve(nullptr);
}

}  // namespace

void secure_get(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                fw::CommandReply reply) {
  auto item = checked_item(identifier, args, "secure_get");
  if (!item) return reply.reject(item.error());
  // A store error rejects with its text and a missing item resolves null. A found secret resolves
  // as text when it is valid UTF-8 and rejects otherwise; either way it is wiped afterwards.
  store.lookup(*item, [reply = share(std::move(reply))](fw::SecretLookup found) {
    if (found.error) return reply->reject(secure_storage_error_text(*found.error));
    if (!found.secret) return reply->resolve(nullptr);
    std::string& secret = *found.secret;
    if (is_valid_utf8(secret)) reply->resolve(secret);
    else reply->reject(std::string(kNotUtf8Text));
    fw::wipe_secret(secret);
  });
}

void secure_set(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                fw::CommandReply reply) {
  // Both arguments are checked before any limit, as for every command.
  auto value = fw::string_arg(args, "secure_set", "value");
  if (!value) return reply.reject(value.error());
  // The value has already been read, so every rejection from here on wipes it first.
  auto item = checked_item(identifier, args, "secure_set");
  if (!item) {
    fw::wipe_secret(*value);
    return reply.reject(item.error());
  }
  if (auto limit = check_value_limit(*value); !limit) {
    fw::wipe_secret(*value);
    return reply.reject(limit.error());
  }
  // The store works from what secret_copy produced, so the local value is wiped as soon as store
  // returns, whether or not the store has answered yet.
  store.store(*item, fw::secret_copy(*value),
              [reply = share(std::move(reply))](std::optional<fw::SecretError> error) { answer_done(reply, error); });
  fw::wipe_secret(*value);
}

void secure_delete(fw::SecretStore& store, std::string_view identifier, const nlohmann::json& args,
                   fw::CommandReply reply) {
  auto item = checked_item(identifier, args, "secure_delete");
  if (!item) return reply.reject(item.error());
  store.remove(*item, [reply = share(std::move(reply))](std::optional<fw::SecretError> error) {
    answer_done(reply, error);
  });
}

fw::CommandSet secure_storage_commands(std::shared_ptr<fw::SecretStore> store) {
  using Body = void (*)(fw::SecretStore&, std::string_view, const nlohmann::json&, fw::CommandReply);
  fw::CommandSet commands;
  for (auto [name, body] : {std::pair<const char*, Body>{"secure_get", secure_get},
                            std::pair<const char*, Body>{"secure_set", secure_set},
                            std::pair<const char*, Body>{"secure_delete", secure_delete}}) {
    // Each command captures the shared store and so keeps it alive; the identifier is read from
    // the calling App on every call.
    commands.emplace(name, [store, body](fw::App& app, const nlohmann::json& args, fw::CommandReply reply) {
      body(*store, app.context().identifier, args, std::move(reply));
    });
  }
  return commands;
}

}  // namespace op
