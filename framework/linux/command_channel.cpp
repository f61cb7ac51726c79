#include "framework/linux/command_channel.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "framework/app.h"
#include "framework/linux/app_impl.h"
#include "framework/linux/web_context.h"

namespace fw::linux {

namespace {

constexpr const char* kMessageHandler = "__fwInvoke";
// The script world the process side listens in. Pages cannot run anything in
// it: its message handler exists only for the bridge script below, which the
// own origin's top documents alone are given. No frame and no page script can
// post to it, so a call needs no token that could be read and borrowed.
constexpr const char* kBridgeWorld = "fw-bridge";
// The element by which the page's bridge object and the script in the bridge world
// hand calls and answers to each other, and the DOM events they use on it. Both
// scripts run at the start of the document, one right after the other and before
// any script of the page: the first puts the element into the document, the second
// takes it out again, so each holds it and no page script can ever reach it. Its
// events reach no window and no other node, so no page script can hear, answer
// or stop a call of the bridge.
constexpr const char* kPortElement = "fw-bridge-port";
constexpr const char* kCallEvent = "__fw-bridge-call";
constexpr const char* kAnswerEvent = "__fw-bridge-answer";
// Both scripts begin with this, each with its own world's builtins (the page's are
// still its own at that moment): the element that the other one left, else a new one left for it.
constexpr const char* kTakePort = R"JS(var root = document.documentElement, port = null;
  if (root) {
    for (var node = root.firstChild; node && !port; node = node.nextSibling)
      if (node.nodeType === 1 && node.localName === '%PORT%') port = node;
    if (port) root.removeChild(port);
    else root.appendChild(port = document.createElement('%PORT%'));
  })JS";

std::string with_names(std::string source) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"%TAKE_PORT%", kTakePort}, {"%HANDLER%", kMessageHandler}, {"%CALL%", kCallEvent},
      {"%ANSWER%", kAnswerEvent}, {"%GLOBAL%", kBridgeGlobal}, {"%PORT%", kPortElement}};
  for (const auto& [marker, name] : names) {
    for (size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at + name.size()))
      source.replace(at, marker.size(), name);
  }
  return source;
}

// Runs in the bridge world of the own origin's top documents. Its builtins are
// its own world's, which no page script can reach.
constexpr const char* kWorldScript = R"JS((function () {
  'use strict';
  %TAKE_PORT%
  if (!port) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers['%HANDLER%'];
  if (!handler) return;
  function answer(id, text) {
    port.dispatchEvent(new CustomEvent('%ANSWER%', { detail: JSON.stringify({ id: id, answer: text }) }));
  }
  port.addEventListener('%CALL%', function (event) {
    var call;
    try {
      call = typeof event.detail === 'string' ? JSON.parse(event.detail) : null;
    } catch (e) {
      call = null;
    }
    if (!call || typeof call.id !== 'number' || typeof call.command !== 'string' || typeof call.args !== 'string') return;
    var message;
    try {
      message = JSON.stringify({ command: call.command, args: JSON.parse(call.args) });
    } catch (e) {
      answer(call.id, JSON.stringify({ ok: false, error: String((e && e.message) || e) }));
      return;
    }
    handler.postMessage(message).then(
      function (text) { answer(call.id, String(text)); },
      function (e) { answer(call.id, JSON.stringify({ ok: false, error: String((e && e.message) || e) })); });
  });
})();)JS";

// Runs in the page's own world of the same documents, before any script of the
// page: it takes what it uses at that moment, so that a page script that puts
// its own versions of the builtins in place later learns nothing through them.
constexpr const char* kPageScript = R"JS((function () {
  'use strict';
  var apply = Reflect.apply;
  var stringify = JSON.stringify, parse = JSON.parse;
  var dispatch = EventTarget.prototype.dispatchEvent, listen = EventTarget.prototype.addEventListener;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  var Custom = CustomEvent, Settle = Promise, rejected = Promise.reject, Calls = Map;
  var callsGet = Map.prototype.get, callsSet = Map.prototype.set, callsDelete = Map.prototype['delete'];
  var freeze = Object.freeze, define = Object.defineProperty, asText = String;
  var calls = new Calls(), next = 0;
  %TAKE_PORT%
  if (port) apply(listen, port, ['%ANSWER%', function (event) {
    var detail = apply(detailOf, event, []);
    if (typeof detail !== 'string') return;
    var message;
    try {
      message = parse(detail);
      var call = apply(callsGet, calls, [message.id]);
      if (!call) return;
      apply(callsDelete, calls, [message.id]);
      var outcome = parse(message.answer);
      if (outcome.ok) call.resolve(outcome.value);
      else call.reject(outcome.error);
    } catch (e) {}
  }]);
  function invoke(command, args) {
    var text;
    try {
      text = stringify(args === undefined ? {} : args);
    } catch (e) {
      return apply(rejected, Settle, [asText((e && e.message) || e)]);
    }
    if (typeof text !== 'string') text = '{}';
    if (!port) return apply(rejected, Settle, ['commands are only accepted from the application\'s own pages']);
    next += 1;
    var id = next;
    return new Settle(function (resolve, reject) {
      apply(callsSet, calls, [id, { resolve: resolve, reject: reject }]);
      apply(dispatch, port, [new Custom('%CALL%', { detail: stringify({ id: id, command: asText(command), args: text }) })]);
    });
  }
  define(window, '%GLOBAL%', { value: freeze({ invoke: invoke }), enumerable: false, writable: false, configurable: false });
})();)JS";

void add_top_document_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  std::string allow = asset_origin() + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow_list, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

CommandChannel::CommandChannel(App& app, WebKitUserContentManager* content, OwnDocument own_document)
    : app_(app), content_(GPtr<WebKitUserContentManager>::ref(content)), own_document_(std::move(own_document)) {
  add_top_document_script(content, with_names(kWorldScript), kBridgeWorld);
  add_top_document_script(content, with_names(kPageScript), nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(&CommandChannel::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, kBridgeWorld);
}

CommandChannel::~CommandChannel() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_.get(), kMessageHandler, kBridgeWorld);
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
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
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
