// The page side of the shell tests' controller on the loopback interface: it
// reports what the page sees (its start, its load, every change of location,
// the shell's links) and runs the scripts the test sends. The shell's test page
// loads it, and so does every page of the web client in the shell's end-to-end
// build, first in <head>. `window.__e2e` holds the few helpers those scripts use to read the
// screen and to type and press the way a member would.
(function () {
  'use strict';
  if (window.__e2e) return;
  var controller = 'http://127.0.0.1:47811';
  var pageId = Math.random().toString(36).slice(2);

  function post(path, body) {
    return fetch(controller + path, { method: 'POST', body: JSON.stringify(body) });
  }
  function report(event) {
    event.page = pageId;
    event.at = Date.now();
    return post('/event', event).catch(function () {});
  }

  // Registered before the client's own scripts run, so a link dispatched at the
  // very start of the load is seen too.
  window.addEventListener('op-deep-link', function (e) {
    report({ type: 'deep-link', detail: e.detail, bubbles: e.bubbles, cancelable: e.cancelable, path: location.pathname });
  });
  document.addEventListener('visibilitychange', function () {
    report({ type: 'visibility', state: document.visibilityState });
  });

  var lastPath = location.pathname + location.search;
  function sawLocation(how) {
    var now = location.pathname + location.search;
    if (now === lastPath) return;
    lastPath = now;
    report({ type: 'location', how: how, path: location.pathname, search: location.search });
  }
  ['pushState', 'replaceState'].forEach(function (name) {
    var original = history[name];
    history[name] = function () {
      var result = original.apply(this, arguments);
      sawLocation(name);
      return result;
    };
  });
  window.addEventListener('popstate', function () { sawLocation('popstate'); });

  // What reaches the console as an error: console.error itself, uncaught errors and
  // rejections nobody handled.
  var consoleError = console.error;
  console.error = function () {
    report({ type: 'console-error', text: Array.prototype.map.call(arguments, String).join(' '), path: location.pathname });
    return consoleError.apply(console, arguments);
  };
  window.addEventListener('error', function (e) {
    report({ type: 'console-error', text: String(e.message || e.error), path: location.pathname });
  });
  // What the page's content security policy refused.
  document.addEventListener('securitypolicyviolation', function (e) {
    report({ type: 'console-error', text: 'content security policy: ' + e.effectiveDirective + ' refused ' + e.blockedURI, path: location.pathname });
  });
  window.addEventListener('unhandledrejection', function (e) {
    report({ type: 'console-error', text: String(e.reason && e.reason.message !== undefined ? e.reason.message : e.reason), path: location.pathname });
  });

  report({ type: 'script', href: location.href, path: location.pathname, bridge: typeof window.__WEBVIEW_BRIDGE__ });
  window.addEventListener('load', function () { report({ type: 'load', href: location.href, path: location.pathname }); });

  // --- helpers for the test's scripts ---------------------------------------------------

  function wait(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }
  function squash(text) { return (text || '').replace(/\s+/g, ' ').trim(); }

  /** Resolves with the first truthy value of `probe`, or rejects naming `what`. */
  async function waitFor(probe, what, timeoutMs) {
    var deadline = Date.now() + (timeoutMs || 8000);
    for (;;) {
      var value = probe();
      if (value) return value;
      if (Date.now() > deadline) {
        throw new Error('no ' + what + ' on ' + location.pathname + '; the screen says: ' + squash(document.body && document.body.innerText).slice(0, 400));
      }
      await wait(50);
    }
  }

  /** The button whose accessible name (its label, else its text) is `name`. */
  function button(name) {
    var all = document.querySelectorAll('button, [role="button"]');
    for (var i = 0; i < all.length; i += 1) {
      var b = all[i];
      if (squash(b.getAttribute('aria-label') || b.textContent) === name) return b;
    }
    return null;
  }

  /** The input or text area that the label with exactly this text names. */
  function field(label) {
    var labels = document.querySelectorAll('label');
    for (var i = 0; i < labels.length; i += 1) {
      if (squash(labels[i].textContent) !== label) continue;
      var id = labels[i].htmlFor;
      var target = id ? document.getElementById(id) : labels[i].querySelector('input, textarea');
      if (target) return target;
    }
    return null;
  }

  function enabled(b) {
    return b && !b.disabled && b.getAttribute('aria-disabled') !== 'true' ? b : null;
  }

  // Work that must wait until the answer of the running script has reached the
  // controller: a navigation that the window lets start cancels every request of the
  // page, the answer's too.
  var afterAnswer = [];

  window.__e2e = {
    waitFor: waitFor,
    /** Runs `task` once the answer of the script that calls this has been delivered. */
    afterAnswer: function (task) {
      afterAnswer.push(task);
      return true;
    },
    text: function () { return squash(document.body && document.body.innerText); },
    /** The accessible names of the buttons on the screen, in document order. */
    buttons: function () {
      return Array.prototype.map.call(document.querySelectorAll('button, [role="button"]'), function (b) {
        return squash(b.getAttribute('aria-label') || b.textContent);
      });
    },
    /** Waits until the screen shows `text`. */
    waitForText: function (text, timeoutMs) {
      return waitFor(function () { return document.body && document.body.innerText.indexOf(text) >= 0; }, 'text "' + text + '"', timeoutMs).then(function () { return true; });
    },
    /** Waits until the router is at `path`. */
    waitForPath: function (path, timeoutMs) {
      return waitFor(function () { return location.pathname === path; }, 'path ' + path, timeoutMs).then(function () { return path; });
    },
    /** Types `value` into the labelled field as a member's keyboard would reach the client. */
    fill: async function (label, value) {
      var input = await waitFor(function () { return field(label); }, 'field "' + label + '"');
      input.focus();
      var proto = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return input.value;
    },
    /** Presses the button once it is there and enabled. */
    press: async function (name) {
      var b = await waitFor(function () { return enabled(button(name)); }, 'enabled button "' + name + '"');
      b.focus();
      var pointer = { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, button: 0 };
      b.dispatchEvent(new PointerEvent('pointerdown', pointer));
      b.dispatchEvent(new PointerEvent('pointerup', pointer));
      b.click();
      return true;
    },
  };

  async function serve() {
    for (;;) {
      try {
        var response = await fetch(controller + '/next?page=' + pageId);
        var job = await response.json();
        if (!job || !job.code) continue;
        var answer = { id: job.id };
        try {
          answer.result = await (0, eval)(job.code);
        } catch (e) {
          answer.error = String(e && e.message !== undefined ? e.message : e);
        }
        try {
          await post('/result', answer);
        } finally {
          afterAnswer.splice(0).forEach(function (task) { setTimeout(task, 0); });
        }
      } catch (e) {
        await wait(200);
      }
    }
  }
  serve();
})();
