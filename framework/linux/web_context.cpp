#include "framework/linux/web_context.h"

#include <glib/gstdio.h>

#include <memory>

#include "framework/assets/asset_serving.h"
#include "framework/linux/child_allocator.h"
#include "framework/linux/downloads.h"
#include "framework/navigation_policy.h"
#include "framework/start_trace.h"

namespace fw::linux {

std::string asset_origin() { return std::string(kAssetScheme) + "://" + kAssetHost; }

bool is_asset_origin(const char* uri) { return uri && origin_of(uri) == asset_origin(); }

WebContext::WebContext(const Context& context) : app_context_(context) {
  // Before the context starts its processes: they take the environment as it is then.
  fix_child_allocator();
  // Page storage lives in a folder named after the application, so the
  // stored session and caches survive restarts.
  g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), context.identifier.c_str(), nullptr);
  g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), context.identifier.c_str(), nullptr);
  data_manager_ = GPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr));
  context_ = GPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data_manager_.get()));

  webkit_web_context_register_uri_scheme(context_.get(), kAssetScheme, &WebContext::on_asset_request, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
  decide_downloads(context_.get());

  if (context.content_security_policy) {
    std::span<const std::string_view> hashes;
    if (context.assets) hashes = context.assets->global_script_hashes;
    content_policy_ = context.content_security_policy->header(hashes);
  }
}

SoupMessageHeaders* WebContext::asset_headers(const std::string& content_type) const {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", asset_origin().c_str());
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  // On every answer, not only pages: a worker's script brings its own policy.
  if (!content_policy_.empty()) soup_message_headers_append(headers, "Content-Security-Policy", content_policy_.c_str());
  return headers;
}

void WebContext::clear_data(std::function<void(Result<>)> done) {
  // Everything a page can keep, not only what this framework's pages use: a
  // framed page's storage and cookies may name the member as well.
  const auto types = static_cast<WebKitWebsiteDataTypes>(
      WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_SESSION_STORAGE |
      WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_DISK_CACHE |
      WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE |
      WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE);
  auto* pending = new std::function<void(Result<>)>(std::move(done));
  webkit_website_data_manager_clear(
      data_manager_.get(), types, 0, nullptr,
      +[](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<>)>> done(static_cast<std::function<void(Result<>)>*>(data));
        g_autoptr(GError) err = nullptr;
        if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &err))
          (*done)({});
        else
          (*done)(error(err ? err->message : "unknown failure"));
      },
      pending);
}

namespace {
void finish_error(WebKitURISchemeRequest* request, const char* message) {
  g_autoptr(GError) err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, err);
}
}  // namespace

void WebContext::on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed || !is_asset_origin(uri)) {
    finish_error(request, "unknown host");
    return;
  }
  if (!self->app_context_.assets) {
    finish_error(request, "no assets");
    return;
  }
  // The request's own path stays out of the trace: a page address carries whatever the
  // member opened (an invitation's token); the file that answers it names only a file.
  trace_start("asset-asked");
  auto served = serve_asset(*self->app_context_.assets, g_uri_get_path(parsed));
  if (!served) {
    finish_error(request, "not found");
    return;
  }

  // The decoded buffer itself goes to the response, which frees it once sent.
  const size_t size = served->body.size();
  uint8_t* body = served->body.release();
  g_autoptr(GBytes) bytes =
      g_bytes_new_with_free_func(body, size, [](gpointer data) { delete[] static_cast<uint8_t*>(data); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, self->asset_headers(served->content_type));  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (start_traced()) trace_start("asset-served " + served->key + " " + std::to_string(size));
}

}  // namespace fw::linux
