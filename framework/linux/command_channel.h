#pragma once
// The page-to-process command channel of one web view: a bridge object on the
// global object of the own origin's top documents, which hands calls to a script
// in a script world of its own (the only place the process listens), and the
// process side that checks and dispatches calls one at a time.
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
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
  // Whether the web view shows a document of the application's own origin now.
  using OwnDocument = std::function<bool()>;

  CommandChannel(App& app, WebKitUserContentManager* content, OwnDocument own_document);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

 private:
  struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
  };
  // The page's promise for one call.
  struct PendingReply {
    std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply;
    GPtr<JSCContext> js;
  };
  struct Call {
    std::string command;
    nlohmann::json args;
    std::shared_ptr<PendingReply> pending;
  };
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void enqueue(Call call);
  void dispatch_next();
  void finished();
  static void answer(const PendingReply& to, bool ok, const nlohmann::json& value, const std::string& error);

  App& app_;
  GPtr<WebKitUserContentManager> content_;
  OwnDocument own_document_;
  guint next_source_ = 0;
  std::deque<Call> queue_;
  bool busy_ = false;
  // Answers may come after the channel is gone (a secret store that answers
  // late): they reach the channel only through a weak reference to this.
  const std::shared_ptr<CommandChannel*> self_ = std::make_shared<CommandChannel*>(this);
};

}  // namespace fw::linux
