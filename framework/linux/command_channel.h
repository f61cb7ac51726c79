#pragma once
// The page-to-process command channel of one web view: a bridge object on the
// page's global object, and the process side that checks and dispatches calls
// one at a time.
#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/linux/gobject_ptr.h"

namespace fw {
class App;
}

namespace fw::linux {

// Name of the global the page sees: window.__WEBVIEW_BRIDGE__.invoke(command, args).
inline constexpr const char* kBridgeGlobal = "__WEBVIEW_BRIDGE__";

class CommandChannel {
 public:
  CommandChannel(App& app, WebKitWebView* view, WebKitUserContentManager* content);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

 private:
  struct Call {
    std::string command;
    nlohmann::json args;
    WebKitScriptMessageReply* reply;  // referenced
    JSCContext* js;                   // referenced
  };
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void enqueue(Call call);
  void dispatch_next();
  void answer(WebKitScriptMessageReply* reply, JSCContext* js, bool ok, const nlohmann::json& value, const std::string& error);

  App& app_;
  WebKitWebView* view_;
  GPtr<WebKitUserContentManager> content_;
  guint next_source_ = 0;
  std::string token_;  // known only to the bridge script of our own top-level documents
  std::deque<Call> queue_;
  bool busy_ = false;
};

}  // namespace fw::linux
