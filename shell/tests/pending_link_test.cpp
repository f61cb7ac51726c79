/*
 * Tests the link-handing rules with fake windows and no application. detail_of recovers the link
 * the page would receive by parsing the JSON literal inside the dispatch script, so tests compare
 * links rather than script text. The cases cover escaping, the newest-link rule across page starts
 * and finishes, a missing main window, the startup link, a broken lock, peek leaving the link in
 * place, and which announcement payloads are accepted.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "shell/pending_link.h"
#include "shell/tests/fake_window.h"

namespace {

using op::testing::FakeWindow;

// The detail that the page would see: the literal between "detail: " and " }".
std::string detail_of(const std::string& script) {
  const std::string head = "window.dispatchEvent(new CustomEvent('op-deep-link', { detail: ";
  const std::string tail = " }));";
  EXPECT_TRUE(script.starts_with(head) && script.ends_with(tail)) << script;
  // What remains after head and tail are cut off must parse as a single JSON string.
  return nlohmann::json::parse(script.substr(head.size(), script.size() - head.size() - tail.size()))
      .get<std::string>();
}

TEST(DeepLinkScript, CarriesTheLinkUnchanged) {
  // Quotes, backslashes, control characters and script-closing text must all survive the literal
  // unchanged.
  for (const std::string link : {"orvantancepellit://join/abc", "orvantancepellit://join/a\"b\\c",
                                 "orvantancepellit://join/a\x01\n\u2028'</script>"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(detail_of(op::deep_link_script(link)), link);
  }
  // A link that nlohmann::json cannot dump yields the empty detail.
  EXPECT_EQ(op::deep_link_script("orvantancepellit://join/\xff"),
            "window.dispatchEvent(new CustomEvent('op-deep-link', { detail: \"\" }));");
}

std::vector<std::string> details(const FakeWindow& window) {
  std::vector<std::string> out;
  for (const auto& script : window.scripts) out.push_back(detail_of(script));
  return out;
}

TEST(PendingLink, OnlyTheNewestWaitingLinkReachesTheFinishedPage) {
  FakeWindow main;
  op::PendingLink pending;
  op::deliver_link(&main, pending, "op://a");
  op::deliver_link(&main, pending, "op://b");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "unminimize", "focus", "show", "unminimize", "focus"}));
  EXPECT_TRUE(main.scripts.empty());

  // The document has no listener yet when it only starts loading.
  op::page_loaded(main, pending, fw::PageLoad::Started);
  EXPECT_TRUE(main.scripts.empty());
  EXPECT_FALSE(pending.page_ready);

  FakeWindow view;
  op::page_loaded(view, pending, fw::PageLoad::Finished);
  EXPECT_TRUE(pending.page_ready);
  EXPECT_EQ(details(view), (std::vector<std::string>{"op://b"}));
  EXPECT_TRUE(main.scripts.empty());

  // A finished page takes links at once.
  op::deliver_link(&main, pending, "op://c");
  EXPECT_EQ(details(main), (std::vector<std::string>{"op://c"}));

  // A reload (log-out ends with one) replaces the document that listens: a
  // link handed over meanwhile waits for the reloaded page.
  op::page_loaded(view, pending, fw::PageLoad::Started);
  EXPECT_FALSE(pending.page_ready);
  op::deliver_link(&main, pending, "op://d");
  EXPECT_EQ(details(main), (std::vector<std::string>{"op://c"}));
  op::page_loaded(view, pending, fw::PageLoad::Finished);
  EXPECT_EQ(details(view), (std::vector<std::string>{"op://b", "op://d"}));
  EXPECT_FALSE(pending.take());
}

TEST(PendingLink, WithoutAMainWindowTheLinkIsDropped) {
  op::PendingLink pending;
  op::deliver_link(nullptr, pending, "op://a");
  FakeWindow view;
  op::page_loaded(view, pending, fw::PageLoad::Finished);
  EXPECT_TRUE(view.scripts.empty());
}

TEST(PendingLink, TheFirstLaunchLinkReachesTheFirstFinishedPage) {
  FakeWindow main;
  op::PendingLink pending;
  op::adopt_startup_link(&main, pending, "op://first");
  EXPECT_TRUE(main.calls.empty());  // the window opens as configured
  op::page_loaded(main, pending, fw::PageLoad::Started);
  EXPECT_TRUE(main.scripts.empty());
  op::page_loaded(main, pending, fw::PageLoad::Finished);
  EXPECT_EQ(details(main), (std::vector<std::string>{"op://first"}));

  // Should the page be ready already, it is dispatched at once.
  FakeWindow later;
  // page_ready is still set from the finish above, so the link goes out at once without bringing
  // the window forward.
  op::adopt_startup_link(&later, pending, "op://second");
  EXPECT_EQ(details(later), (std::vector<std::string>{"op://second"}));
}

TEST(PendingLink, ABrokenLockDropsLinksAndDispatchesNothing) {
  FakeWindow main;
  op::PendingLink pending;
  op::deliver_link(&main, pending, "op://a");
  EXPECT_THROW(pending.with_url([](std::optional<std::string>&) { throw std::runtime_error("holder failed"); }),
               std::runtime_error);
  op::deliver_link(&main, pending, "op://b");
  EXPECT_FALSE(pending.store("op://c"));
  op::page_loaded(main, pending, fw::PageLoad::Finished);
  EXPECT_TRUE(main.scripts.empty());
  EXPECT_TRUE(pending.page_ready);
}

// What a restart in place carries into the new life: the waiting link, which
// stays waiting all the same.
TEST(PendingLink, ALookLeavesTheWaitingLinkWhereItIs) {
  FakeWindow main;
  op::PendingLink pending;
  EXPECT_FALSE(pending.peek());
  op::deliver_link(&main, pending, "op://a");
  EXPECT_EQ(pending.peek(), "op://a");
  EXPECT_EQ(pending.peek(), "op://a");
  // The finished load takes the link, after which peek finds nothing.
  op::page_loaded(main, pending, fw::PageLoad::Finished);
  EXPECT_EQ(details(main), (std::vector<std::string>{"op://a"}));
  EXPECT_FALSE(pending.peek());
}

TEST(AnnouncedLinks, AcceptsOnlyAnArrayOfUrlTexts) {
  // Whitespace around a lone array is accepted. Trailing text, a second value, a bare string or an
  // empty payload gives no links, and so does one non-string or unparsable item, which discards
  // the whole array.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"(["orvantancepellit://join/abc"])", {"orvantancepellit://join/abc"}},
      {" [\"op://a\", \"op://b\"] \t\r\n", {"op://a", "op://b"}},
      {"[]", {}},
      {R"(["op://a"] x)", {}},
      {R"(["op://a"][])", {}},
      {R"("op://a")", {}},
      {R"(["op://a", 3])", {}},
      {R"(["not a url"])", {}},
      {"", {}},
  };
  for (const auto& [payload, links] : cases) {
    SCOPED_TRACE(payload);
    EXPECT_EQ(op::announced_links(payload), links);
  }
}

}  // namespace
