/*
 * Implements the one-shot reply that carries a command's answer back to the page, and the check
 * that reads a text argument. A reply holds its sink until resolve or reject takes it, so each
 * call is answered at most once, and a reply destroyed or overwritten while still holding one
 * rejects it.
 */
#include "framework/command.h"

namespace fw {

CommandReply::CommandReply(Sink sink) : sink_(std::move(sink)) {}
CommandReply::CommandReply(CommandReply&& other) noexcept : sink_(std::move(other.sink_)) {
  // A moved-from std::function is left in an unspecified state; clearing it keeps the source's
  // destructor from rejecting the moved call.
  other.sink_ = nullptr;
}
CommandReply& CommandReply::operator=(CommandReply&& other) noexcept {
  if (this != &other) {
    if (sink_) reject("command was dropped without an answer");
    sink_ = std::move(other.sink_);
    other.sink_ = nullptr;
  }
  return *this;
}
CommandReply::~CommandReply() {
  if (sink_) reject("command was dropped without an answer");
}

void CommandReply::resolve(const nlohmann::json& value) {
  if (!sink_) return;
  // The sink is taken out before it runs, so a reply touched again from inside it finds nothing
  // left to answer.
  auto sink = std::move(sink_);
  sink_ = nullptr;
  sink(true, value, {});
}

void CommandReply::reject(const std::string& message) {
  if (!sink_) return;
  auto sink = std::move(sink_);
  sink_ = nullptr;
  sink(false, nullptr, message);
}

namespace {
std::string type_name(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "boolean `" + v.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}
}  // namespace

Result<std::string> string_arg(const nlohmann::json& args, std::string_view command,
                               std::string_view key) {
  std::string prefix = "invalid args `" + std::string(key) + "` for command `" +
                       std::string(command) + "`: ";
  // Example: args {"path": 3} for command open give "invalid args `path` for command `open`:
  // invalid type: integer `3`, expected a string".
  if (!args.is_object() || !args.contains(key)) {
    return error(prefix + "command " + std::string(command) + " missing required key " +
                 std::string(key));
  }
  const auto& v = args.at(std::string(key));
  if (!v.is_string()) return error(prefix + "invalid type: " + type_name(v) + ", expected a string");
  return v.get<std::string>();
}

}  // namespace fw
