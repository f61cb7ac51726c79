// The command groups of the framework and of the components this product
// registers. Nothing is granted: pages reach only the shell's own commands.
#include <initializer_list>

#include "context/application_context.h"

namespace op {

namespace {

// Builds one manifest: for each command an "allow-" entry naming it in the same list that
// def.allow fills, and a "deny-" entry naming it in the list after that, then one entry called
// "default" whose allow list holds `defaults`, and that entry is the manifest's only default
// permission. For "autostart", with three commands and no defaults, that gives seven permissions:
// allow-enable, deny-enable, allow-disable, deny-disable, allow-is_enabled, deny-is_enabled and an
// empty default.
fw::PermissionManifest manifest(const char* name, std::initializer_list<const char*> commands,
                                std::initializer_list<const char*> defaults) {
  fw::PermissionManifest m;
  m.name = name;
  for (const char* c : commands) {
    // Commands are kept in the given order, which is also the order of their permission pairs.
    m.commands.emplace_back(c);
    m.permissions.push_back({std::string("allow-") + c, {c}, {}});
    m.permissions.push_back({std::string("deny-") + c, {}, {c}});
  }
  // The default entry is added even when `defaults` is empty, as for "core" and "autostart", so
  // every manifest has a "default" permission to name.
  fw::Permission def{"default", {}, {}};
  for (const char* d : defaults) def.allow.emplace_back(d);
  m.permissions.push_back(def);
  m.default_permissions = {"default"};
  return m;
}

}  // namespace

// Builds twelve manifests anew on each call, one per framework command group or component.
fw::PermissionCatalogue permission_catalogue() {
  fw::PermissionCatalogue catalogue;
  // Listed in name order; in each one the defaults are a subset of its commands, for example
  // core:menu allows six of its thirteen commands by default.
  catalogue.manifests = {
      manifest("autostart", {"enable", "disable", "is_enabled"}, {}),
      manifest("core", {}, {}),
      manifest("core:app", {"version", "name", "identifier", "app_show", "app_hide", "default_window_icon"},
               {"version", "name", "identifier"}),
      manifest("core:event", {"listen", "unlisten", "emit", "emit_to"}, {"listen", "unlisten", "emit", "emit_to"}),
      manifest("core:image", {"new", "from_bytes", "from_path", "rgba", "size"},
               {"new", "from_bytes", "from_path", "rgba", "size"}),
      manifest("core:menu", {"new", "append", "prepend", "insert", "remove", "items", "get", "popup",
                             "text", "set_text", "is_enabled", "set_enabled", "set_accelerator"},
               {"new", "append", "items", "get", "text", "is_enabled"}),
      manifest("core:path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
                             "basename", "is_absolute"},
               {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                "is_absolute"}),
      manifest("core:resources", {"close"}, {"close"}),
      manifest("core:tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
                             "set_title", "set_visible", "set_show_menu_on_left_click"},
               {"new", "get_by_id"}),
      manifest("core:webview", {"create_webview", "get_all_webviews", "webview_position", "webview_size",
                                "print", "webview_close", "set_webview_size", "set_webview_focus",
                                "set_webview_zoom", "clear_all_browsing_data"},
               {"get_all_webviews", "webview_position", "webview_size"}),
      manifest("core:window", {"create", "get_all_windows", "scale_factor", "inner_position", "inner_size",
                               "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused",
                               "is_visible", "title", "center", "set_title", "maximize", "minimize",
                               "unminimize", "show", "hide", "close", "destroy", "set_size", "set_min_size",
                               "set_focus", "set_icon", "start_dragging"},
               {"get_all_windows", "scale_factor", "inner_size", "is_visible", "title"}),
      manifest("deep-link", {"get_current", "register", "unregister", "is_registered"}, {"get_current"}),
  };
  // The grant stays empty.
  return catalogue;
}

}  // namespace op
