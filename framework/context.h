#pragma once
// Everything an application hands to the framework at build time.
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/assets/asset_table.h"
#include "framework/content_policy.h"
#include "framework/result.h"

namespace fw {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // path inside the asset table
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  std::optional<Rgba> background;
  bool create = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool drag_drop = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool incognito = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool scripts = true;
  bool link_previews = true;
  bool use_https_scheme = false;
  // Outside origins ("https://maps.example.org") whose pages the window's
  // pages may show in frames. The window itself never shows them.
  std::vector<std::string> frame_origins;
  // The loss of the page (its web process ended, or the start page would not
  // load) that makes the window show its message instead of loading the page
  // again: the limit-th within the period.
  size_t page_loss_limit = 3;
  std::chrono::seconds page_loss_period{60};
};

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;
  std::string build;
  static Result<SemVer> parse(std::string_view text);
  std::string to_string() const;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

// Raw 8-bit RGBA pixels, row by row.
struct Icon {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> rgba;
};

struct Permission {
  std::string identifier;             // e.g. "allow-listen"
  std::vector<std::string> allow;     // command names this permission allows
  std::vector<std::string> deny;      // command names this permission denies
};

struct PermissionManifest {
  std::string name;                   // e.g. "core:event", "deep-link"
  std::vector<std::string> commands;  // every command of the group
  std::vector<std::string> default_permissions;
  std::vector<Permission> permissions;
};

// The framework's and components' commands ("<manifest>|<command>"), and the
// resolved set of granted ones.
struct PermissionCatalogue {
  std::vector<PermissionManifest> manifests;
  std::set<std::string> granted;  // fully qualified command names

  enum class Access { Unknown, Denied, Allowed };
  Access check(std::string_view qualified_command) const;
};

// What a window shows in place of its page once it has stopped loading the page
// again (it kept losing it): one sentence and the label of the button that quits.
struct PageLostTexts {
  std::string message;
  std::string quit;
  bool right_to_left = false;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  PackageInfo package;
  nlohmann::json plugins = nlohmann::json::object();  // per component name
  PermissionCatalogue permissions;
  std::optional<Icon> default_icon;
  // Sent with every file of the asset table; none: no policy header.
  std::optional<ContentSecurityPolicy> content_security_policy;
  // None: the framework's English sentence, naming the product.
  std::optional<PageLostTexts> page_lost;
  const AssetTable* assets = nullptr;
};

}  // namespace fw
