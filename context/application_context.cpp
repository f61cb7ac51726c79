#include "context/application_context.h"

#ifndef OP_BACKEND_ORIGIN
#define OP_BACKEND_ORIGIN "http://127.0.0.1:8787"
#endif

namespace op {

namespace {

fw::WindowConfig main_window() {
  fw::WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = kProductName;
  w.size = {1180, 820};
  w.min_size = fw::Size{880, 600};
  w.background = fw::Rgba{8, 4, 16, 255};
  // The backend's map pages are framed by the client; nothing else from outside is.
  w.frame_origins = {OP_BACKEND_ORIGIN};
  // Everything else keeps the framework's defaults: created at start,
  // resizable, decorated, visible, focused, not centred, no maximum size.
  return w;
}

}  // namespace

fw::Context create_application_context(const fw::AssetTable& assets) {
  fw::Context c;
  c.product_name = kProductName;
  c.version = "1.0.0";
  c.identifier = kApplicationIdentifier;
  c.windows.push_back(main_window());
  c.package.name = kProductName;
  c.package.version = fw::SemVer::parse("1.0.0").value();
  c.package.description = "Orvantance Pellit desktop client";
  c.package.package_name = "orvantance-pellit-desktop";
  c.plugins = {{"deep-link", {{"desktop", {{"schemes", {kDeepLinkScheme}}}}}}};
  c.permissions = permission_catalogue();
  c.default_icon = default_window_icon();
  c.assets = &assets;
  return c;
}

}  // namespace op
