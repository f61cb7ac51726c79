#include "framework/linux/frame_permissions.h"

#include <nlohmann/json.hpp>

namespace fw::linux {

namespace {

// Runs first in every document of every frame. A document of the own origin, in
// the window or in frames of its own, is left alone (the window decides for it);
// any other gets refusing versions that cannot be put back: fixed on the
// prototypes, which no realm of its own can reach past, and in every realm the
// frame makes, since each runs this too. An own page that a frame of another
// origin shows inside it is refused as well, and goes no further than this: it
// would bring the own pages' grant into a frame of that origin's choosing.
constexpr const char* kGuard = R"JS((function () {
  'use strict';
  var own = %OWN%;
  function framedByAnotherOrigin() {
    if (window === window.top) return false;
    var ancestors = location.ancestorOrigins;
    if (ancestors) {
      for (var i = 0; i < ancestors.length; i += 1) if (ancestors[i] !== own) return true;
      return false;
    }
    try {
      for (var w = window.parent; ; w = w.parent) { if (w.location.origin !== own) return true; if (w === window.top) return false; }
    } catch (e) {
      return true;
    }
  }
  if (self.origin === own) {
    if (!framedByAnotherOrigin()) return;
    try { window.stop(); } catch (e) {}
  }
  function fix(proto, name, value) {
    if (!proto) return;
    try { Object.defineProperty(proto, name, { value: value, writable: false, configurable: false, enumerable: true }); } catch (e) {}
  }
  function refusal() { return new DOMException('Refused by the application', 'NotAllowedError'); }
  var media = function () { return Promise.reject(refusal()); };
  if (typeof MediaDevices !== 'undefined') { fix(MediaDevices.prototype, 'getUserMedia', media); fix(MediaDevices.prototype, 'getDisplayMedia', media); }
  if (typeof Navigator !== 'undefined') fix(Navigator.prototype, 'webkitGetUserMedia', function (c, ok, failed) { if (typeof failed === 'function') setTimeout(function () { failed(refusal()); }, 0); });
  function denied(failure) {
    if (typeof failure !== 'function') return;
    setTimeout(function () { failure({ code: 1, message: 'Refused by the application', PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3 }); }, 0);
  }
  if (typeof Geolocation !== 'undefined') {
    fix(Geolocation.prototype, 'getCurrentPosition', function (ok, failure) { denied(failure); });
    fix(Geolocation.prototype, 'watchPosition', function (ok, failure) { denied(failure); return 0; });
  }
})();)JS";

}  // namespace

void refuse_device_requests_off_origin(WebKitUserContentManager* content, const std::string& own_origin) {
  std::string source = kGuard;
  const std::string marker = "%OWN%";
  source.replace(source.find(marker), marker.size(), nlohmann::json(own_origin).dump());
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace fw::linux
