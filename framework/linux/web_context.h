#pragma once
// The web context shared by all windows: the per-application data folder and
// the asset protocol that serves the embedded table.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "framework/context.h"
#include "framework/result.h"
#include "framework/linux/gobject_ptr.h"

namespace fw::linux {

// The framework's own scheme; the page origin is "app://localhost".
inline constexpr const char* kAssetScheme = "app";
inline constexpr const char* kAssetHost = "localhost";
std::string asset_origin();  // "app://localhost"
// Whether `uri` is on the asset origin.
bool is_asset_origin(const char* uri);

class WebContext {
 public:
  explicit WebContext(const Context& context);
  WebKitWebContext* get() const { return context_.get(); }

  // See App::clear_website_data.
  void clear_data(std::function<void(Result<>)> done);

 private:
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  // The headers of every answer from the asset table (the caller takes them).
  SoupMessageHeaders* asset_headers(const std::string& content_type) const;
  const Context& app_context_;
  // The policy's header text, made once; empty when there is no policy.
  std::string content_policy_;
  GPtr<WebKitWebsiteDataManager> data_manager_;
  GPtr<WebKitWebContext> context_;
};

}  // namespace fw::linux
