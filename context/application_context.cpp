#include "context/application_context.h"

#include "context/page_lost_texts.h"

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

// Scripts only of the own origin (inline ones by the hashes the table carries), no
// plugins, frames only of the backend, and connections only to the backend and to the
// chat and video service (its API and its call servers). Pictures and media may come from
// any https address (members' pictures, chat attachments): they cannot run anything.
fw::ContentSecurityPolicy content_policy() {
  fw::ContentSecurityPolicy p;
  p.allow("default-src", {"'self'"})
      .allow("script-src", {"'self'"})
      // The call library runs helpers as workers made from its own code.
      .allow("worker-src", {"'self'", "blob:"})
      // Uploads read the picked picture back from its blob: address.
      .allow("connect-src", {"'self'", "blob:", "data:", OP_BACKEND_ORIGIN, "https://*.stream-io-api.com",
                             "wss://*.stream-io-api.com", "https://*.stream-io-video.com", "wss://*.stream-io-video.com"})
      .allow("frame-src", {OP_BACKEND_ORIGIN})
      .allow("object-src", {"'none'"})
      .allow("base-uri", {"'self'"})
      .allow("form-action", {"'self'"})
      .allow("img-src", {"'self'", "data:", "blob:", "https:", OP_BACKEND_ORIGIN})
      .allow("media-src", {"'self'", "data:", "blob:", "mediastream:", "https:", OP_BACKEND_ORIGIN})
      // The page's own reset and base styles are inline, and the widgets set styles too.
      .allow("style-src", {"'self'", "'unsafe-inline'"})
      .allow("font-src", {"'self'", "data:"});
  return p;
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
  c.content_security_policy = content_policy();
  c.page_lost = page_lost_texts(desktop_language_names());
  return c;
}

}  // namespace op
