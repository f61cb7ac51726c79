#pragma once
// The link that arrived before the page could take it, and the rules for
// handing links to the page. Kept free of the application handle so that
// the rules can be exercised with any window.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/window.h"

namespace op {

struct PendingLink {
  // Set while a page that has finished loading is shown; a reload clears it
  // until the new page has finished, so links meanwhile wait for it.
  std::atomic<bool> page_ready{false};

  // The newest link wins. False when the lock is broken and the link dropped.
  bool store(const std::string& link);
  // Takes the waiting link out; nothing when there is none or the lock is broken.
  std::optional<std::string> take();
  // The waiting link, left where it is.
  std::optional<std::string> peek();

  // Runs `f` on the waiting link under the lock. Should `f` fail, the lock
  // counts as broken from then on, since the link it guards may be half
  // written; the failure goes on to the caller.
  template <class F>
  bool with_url(F&& f) {
    std::lock_guard lock(mutex_);
    if (broken_) return false;
    try {
      f(url_);
    } catch (...) {
      broken_ = true;
      throw;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> url_;
  bool broken_ = false;
};

// The script that fires `op-deep-link` on the page's window with `link` as
// its detail. A link that is not UTF-8 is sent as "".
std::string deep_link_script(std::string_view link);

// Brings `main` forward and dispatches the link, or keeps it until the page
// is ready. Without a main window the link is dropped.
void deliver_link(fw::Window* main, PendingLink& pending, const std::string& link);

// The first launch's own link, known before anyone listened for links.
void adopt_startup_link(fw::Window* main, PendingLink& pending, const std::string& link);

// A page finished loading in `view`: from now on the page is ready, and the
// waiting link goes to it. A load that has only started has no listener yet,
// and links wait until it has finished.
void page_loaded(fw::Window& view, PendingLink& pending, fw::PageLoad load);

// The links of a new-link announcement (a JSON array of URL texts), in
// order; nothing when the payload is anything else.
std::vector<std::string> announced_links(const std::string& payload);

}  // namespace op
