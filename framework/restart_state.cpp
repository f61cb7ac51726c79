/*
 * Turns RestartState into compact JSON and back. Loss times travel as integer nanoseconds since
 * the steady clock's epoch. Decoding never throws: each field is checked for kind and range, and
 * wrong entries are skipped without failing the rest.
 */
#include "framework/restart_state.h"

#include <nlohmann/json.hpp>

namespace fw {

namespace {

using Clock = RestartBudget::Clock;

}  // namespace

std::string encode_restart_state(const RestartState& state) {
  nlohmann::json losses = nlohmann::json::object();
  for (const auto& [label, times] : state.page_losses) {
    nlohmann::json list = nlohmann::json::array();
    // The count is converted back by building a time point from these nanoseconds when decoding.
    for (auto t : times) list.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    losses[label] = std::move(list);
  }
  const nlohmann::json out = {
      {"losses", losses},      {"hidden", state.hidden_windows},    {"children", state.children},
      {"fds", state.kept_fds}, {"inherited", state.inherited_fds}, {"pid", state.pid},
      {"started", state.started}};
  // The replace handler turns invalid UTF-8 in labels or names into U+FFFD instead of making
  // dump() throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<RestartState> decode_restart_state(std::string_view text) {
  // With exceptions off, text that is not JSON gives a discarded value, which fails is_object()
  // below.
  const nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
  if (!in.is_object()) return std::nullopt;
  RestartState state;
  if (auto it = in.find("losses"); it != in.end() && it->is_object()) {
    for (const auto& [label, times] : it->items()) {
      if (!times.is_array()) continue;
      // A label gets an entry even when none of its times is an integer, so it decodes to an empty
      // list.
      auto& kept = state.page_losses[label];
      for (const auto& t : times)
        if (t.is_number_integer()) kept.emplace_back(std::chrono::nanoseconds(t.get<int64_t>()));
    }
  }
  if (auto it = in.find("hidden"); it != in.end() && it->is_array()) {
    for (const auto& label : *it)
      if (label.is_string()) state.hidden_windows.push_back(label.get<std::string>());
  }
  if (auto it = in.find("children"); it != in.end() && it->is_array()) {
    // A child must be a positive id that fits an int; zero and negatives are dropped.
    for (const auto& pid : *it)
      if (pid.is_number_integer() && pid.get<int64_t>() > 0 && pid.get<int64_t>() <= INT32_MAX)
        state.children.push_back(static_cast<int>(pid.get<int64_t>()));
  }
  // Kept descriptors may be 0, unlike inherited ones.
  if (auto it = in.find("fds"); it != in.end() && it->is_object()) {
    for (const auto& [name, fd] : it->items())
      if (fd.is_number_integer() && fd.get<int64_t>() >= 0 && fd.get<int64_t>() <= INT32_MAX)
        state.kept_fds[name] = static_cast<int>(fd.get<int64_t>());
  }
  // Only descriptors above 2 are taken, since 0 to 2 are left out of this list.
  if (auto it = in.find("inherited"); it != in.end() && it->is_array()) {
    for (const auto& fd : *it)
      if (fd.is_number_integer() && fd.get<int64_t>() > 2 && fd.get<int64_t>() <= INT32_MAX)
        state.inherited_fds.push_back(static_cast<int>(fd.get<int64_t>()));
  }
  // A pid out of range leaves the default 0.
  if (auto it = in.find("pid"); it != in.end() && it->is_number_integer() && it->get<int64_t>() > 0 &&
                                it->get<int64_t>() <= INT32_MAX)
    state.pid = static_cast<int>(it->get<int64_t>());
  // Any integer is taken; there is no range check here.
  if (auto it = in.find("started"); it != in.end() && it->is_number_integer()) state.started = it->get<long long>();
  return state;
}

}  // namespace fw
