import { CONTROL_PREFIX } from '../control.ts';
import type { Resource } from './resource.ts';

// The map pages the client shows in frames. They draw nothing of a real map: they list what
// they are told, and record every message they take, for tests to read back.

interface MapMessage {
  page: string;
  /** The sender's origin, as the page saw it. */
  origin: string;
  /** The message as it arrived (the client sends JSON text). */
  data: unknown;
  receivedUtc: string;
}

const PAGES = ['people', 'meet'] as const;

function mapPage(page: string): string {
  // Only messages from the window that framed the page count: anything else (another
  // window, the page itself, a frame inside it) is no word of the client's.
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>${page} map</title>
<style>
  html, body { margin: 0; height: 100%; background: #080410; color: #e8e2f4; font: 14px/1.4 sans-serif; }
  main { padding: 12px; }
  li { margin: 4px 0; }
</style>
</head>
<body>
<main><ul id="places"><li>Waiting for positions.</li></ul></main>
<script>
(function () {
  var page = ${JSON.stringify(page)};
  var list = document.getElementById('places');
  function line(label, spot) {
    var item = document.createElement('li');
    item.textContent = label + ': ' + (spot ? spot.lat.toFixed(5) + ', ' + spot.lng.toFixed(5) : 'no position');
    return item;
  }
  function draw(state) {
    list.textContent = '';
    list.appendChild(line(state.meName || 'You', state.me));
    if (state.them !== undefined) list.appendChild(line(state.themName || 'Them', state.them));
    (state.people || []).forEach(function (p) { list.appendChild(line(p.name || 'Member', p)); });
  }
  window.addEventListener('message', function (event) {
    if (window.parent === window || event.source !== window.parent) return;
    fetch('/maps/messages', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ page: page, origin: event.origin, data: event.data })
    });
    try {
      var message = typeof event.data === 'string' ? JSON.parse(event.data) : null;
      if (message && message.state) draw(message.state);
    } catch (e) {}
  });
})();
</script>
</body>
</html>
`;
}

/**
 * GET /maps/people.html and /maps/meet.html; the pages post what they receive to
 * POST /maps/messages. Tests read it with GET /__control/maps/messages and clear it with
 * DELETE /__control/maps/messages.
 */
export const maps: Resource = (router, store, control) => {
  const state = store.slice<{ messages: MapMessage[] }>('maps', () => ({ messages: [] }));
  for (const page of PAGES) {
    router.add('GET', `/maps/${page}.html`, () => ({
      status: 200,
      body: mapPage(page),
      headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' },
    }));
  }
  router.add('POST', '/maps/messages', (ctx) => {
    const body = typeof ctx.body === 'object' && ctx.body !== null ? (ctx.body as Record<string, unknown>) : {};
    const page = typeof body.page === 'string' ? body.page : '';
    if ((PAGES as readonly string[]).includes(page)) {
      state().messages.push({ page, origin: typeof body.origin === 'string' ? body.origin : '', data: body.data, receivedUtc: new Date().toISOString() });
    }
    return { status: 204 };
  });
  control
    .add('GET', `${CONTROL_PREFIX}/maps/messages`, () => ({ status: 200, body: state().messages }))
    .add('DELETE', `${CONTROL_PREFIX}/maps/messages`, () => {
      state().messages = [];
      return { status: 200, body: { ok: true } };
    });
};
