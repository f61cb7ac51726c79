#pragma once
// The command channel from the page to the process.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/result.h"

namespace fw {

class App;

// The answer to one page call. Move-only; answers at most once. A reply that
// is dropped unanswered rejects the call, so the page never waits for ever.
class CommandReply {
 public:
  using Sink = std::function<void(bool ok, const nlohmann::json& value, const std::string& error)>;
  explicit CommandReply(Sink sink);
  CommandReply(CommandReply&&) noexcept;
  CommandReply& operator=(CommandReply&&) noexcept;
  CommandReply(const CommandReply&) = delete;
  CommandReply& operator=(const CommandReply&) = delete;
  ~CommandReply();

  void resolve(const nlohmann::json& value);
  void reject(const std::string& message);

 private:
  Sink sink_;
};

using Command = std::function<void(App& app, const nlohmann::json& args, CommandReply reply)>;
// The application's own commands by name; names not in the map are not handled.
using CommandSet = std::map<std::string, Command, std::less<>>;

// A text argument of a command, or the "invalid args" text for a missing or
// non-text argument.
Result<std::string> string_arg(const nlohmann::json& args, std::string_view command,
                               std::string_view key);

}  // namespace fw
