/*
 * Holds the one link waiting for the page and decides whether a link is dispatched now or kept.
 * deliver_link and adopt_startup_link read page_ready: when it is set they eval the dispatch
 * script, otherwise they store the link, replacing any older one. page_loaded clears page_ready on
 * a started load; on a finished load it sets page_ready and dispatches the taken link. Every read
 * or write of the waiting link goes through with_url, so once the lock is broken store, take and
 * peek report nothing.
 */
#include "shell/pending_link.h"

#include <nlohmann/json.hpp>

#include "framework/url.h"

namespace op {

bool PendingLink::store(const std::string& link) {
  return with_url([&](std::optional<std::string>& url) { url = link; });
}

std::optional<std::string> PendingLink::take() {
  std::optional<std::string> taken;
  // std::exchange empties the slot, so a second take finds nothing.
  with_url([&](std::optional<std::string>& url) { taken = std::exchange(url, std::nullopt); });
  return taken;
}

std::optional<std::string> PendingLink::peek() {
  std::optional<std::string> seen;
  with_url([&](std::optional<std::string>& url) { seen = url; });
  return seen;
}

std::string deep_link_script(std::string_view link) {
  std::string literal;
  try {
    // dump() writes a quoted, escaped JSON string literal and throws on text that is not valid
    // UTF-8; that case falls back to an empty literal.
    literal = nlohmann::json(std::string(link)).dump();
  } catch (const nlohmann::json::exception&) {
    literal = "\"\"";
  }
  return "window.dispatchEvent(new CustomEvent('op-deep-link', { detail: " + literal + " }));";
}

void deliver_link(fw::Window* main, PendingLink& pending, const std::string& link) {
  if (!main) return;
  main->show();
  main->unminimize();
  main->set_focus();
  // With a ready page the link goes out at once and nothing is kept; otherwise it waits for the
  // next finished load.
  if (pending.page_ready.load()) {
    main->eval(deep_link_script(link));
    return;
  }
  pending.store(link);
}

void adopt_startup_link(fw::Window* main, PendingLink& pending, const std::string& link) {
  if (!pending.page_ready.load()) {
    pending.store(link);
  } else if (main) {
    main->eval(deep_link_script(link));
  }
}

void page_loaded(fw::Window& view, PendingLink& pending, fw::PageLoad load) {
  // The document that listened is on its way out, and the next one listens
  // only once it has run its scripts.
  if (load == fw::PageLoad::Started) {
    pending.page_ready.store(false);
    return;
  }
  pending.page_ready.exchange(true);
  if (auto link = pending.take()) view.eval(deep_link_script(*link));
}

std::vector<std::string> announced_links(const std::string& payload) {
  auto parsed = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return {};
  std::vector<std::string> links;
  for (const auto& item : parsed) {
    if (!item.is_string()) return {};
    auto url = fw::parse_url(item.get_ref<const std::string&>());
    if (!url) return {};
    links.push_back(std::move(url->href));
  }
  return links;
}

}  // namespace op
