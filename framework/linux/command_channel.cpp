#include "framework/linux/command_channel.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>

#include "framework/app.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/web_context.h"

namespace fw::linux {

namespace {

constexpr const char* kMessageHandler = "__fwInvoke";

std::string random_token() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string hex;
  char buf[3];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

// Installed at document start in top-level documents of the asset origin only.
// The token stays inside this closure: a framed page of another origin can
// reach the message handler but cannot produce a call that is accepted.
std::string bridge_script(const std::string& token) {
  return std::string(R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.)JS") + kMessageHandler + R"JS(;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var token = ')JS" + token + R"JS(';
  function invoke(command, args) {
    var message;
    try {
      message = JSON.stringify({ token: token, command: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return post(message).then(function (answer) {
      var parsed = JSON.parse(answer);
      if (parsed.ok) return parsed.value;
      throw parsed.error;
    });
  }
  Object.defineProperty(window, ')JS" + kBridgeGlobal + R"JS(', {
    value: Object.freeze({ invoke: invoke }), enumerable: false, writable: false, configurable: false
  });
})();)JS";
}

}  // namespace

CommandChannel::CommandChannel(App& app, WebKitUserContentManager* content, OwnDocument own_document)
    : app_(app),
      content_(GPtr<WebKitUserContentManager>::ref(content)),
      own_document_(std::move(own_document)),
      token_(random_token()) {
  std::string allow = asset_origin() + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  std::string source = bridge_script(token_);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(&CommandChannel::on_message), this);
}

CommandChannel::~CommandChannel() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler(content_.get(), kMessageHandler);
  if (next_source_) g_source_remove(next_source_);
}

gboolean CommandChannel::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
  auto* self = static_cast<CommandChannel*>(data);
  auto pending = std::make_shared<PendingReply>();
  pending->reply.reset(webkit_script_message_reply_ref(reply));
  pending->js = GPtr<JSCContext>::ref(jsc_value_get_context(value));
  auto refuse = [&] { answer(*pending, false, nullptr, "commands are only accepted from the application's own pages"); };

  if (!self->own_document_() || !jsc_value_is_string(value)) {
    refuse();
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_string(value);
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  // The text may carry a secret for the store; do not leave it in freed memory.
  explicit_bzero(text, strlen(text));
  const nlohmann::json* token = message.is_object() && message.contains("token") ? &message["token"] : nullptr;
  if (!token || !token->is_string() || token->get<std::string>() != self->token_ ||
      !message.contains("command") || !message["command"].is_string()) {
    refuse();
    return TRUE;
  }
  self->enqueue(Call{message["command"].get<std::string>(),
                     message.contains("args") ? message["args"] : nlohmann::json::object(), std::move(pending)});
  return TRUE;
}

void CommandChannel::enqueue(Call call) {
  queue_.push_back(std::move(call));
  if (!busy_) dispatch_next();
}

// Calls are handled strictly in order: the next one starts once the previous
// one has been answered, also when the answer comes later.
void CommandChannel::dispatch_next() {
  if (busy_ || queue_.empty()) return;
  Call call = std::move(queue_.front());
  queue_.pop_front();
  busy_ = true;
  CommandReply sink([channel = std::weak_ptr<CommandChannel*>(self_), pending = call.pending](
                        bool ok, const nlohmann::json& v, const std::string& e) {
    // A channel that is gone has nobody to answer; the page's promise goes with it.
    const auto self = channel.lock();
    if (!self) return;
    answer(*pending, ok, v, e);
    (*self)->finished();
  });

  auto& impl = app_.impl();
  auto it = impl.commands.find(call.command);
  if (it != impl.commands.end()) {
    try {
      it->second(app_, call.args, std::move(sink));
    } catch (const std::exception& e) {
      sink.reject(e.what());  // no-op when the command already took the reply
    }
    return;
  }
  switch (impl.context.permissions.check(call.command)) {
    case PermissionCatalogue::Access::Denied:
      sink.reject(call.command + " not allowed by ACL");
      break;
    case PermissionCatalogue::Access::Allowed:  // no framework command is offered to pages
    case PermissionCatalogue::Access::Unknown:
      sink.reject("Command " + call.command + " not found");
      break;
  }
}

void CommandChannel::finished() {
  busy_ = false;
  if (next_source_ || queue_.empty()) return;
  next_source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        auto* channel = static_cast<CommandChannel*>(self);
        channel->next_source_ = 0;
        channel->dispatch_next();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void CommandChannel::answer(const PendingReply& to, bool ok, const nlohmann::json& value, const std::string& error) {
  nlohmann::json out = ok ? nlohmann::json{{"ok", true}, {"value", value}}
                          : nlohmann::json{{"ok", false}, {"error", error}};
  std::string text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  g_autoptr(JSCValue) result = jsc_value_new_string(to.js.get(), text.c_str());
  explicit_bzero(text.data(), text.size());
  webkit_script_message_reply_return_value(to.reply.get(), result);
}

}  // namespace fw::linux
