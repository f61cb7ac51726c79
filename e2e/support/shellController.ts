// The loopback controller that the shell's test page talks to: the page reports
// what it sees as events, long-polls for scripts to run and posts their results.
// It also serves the page of another origin that tests put into a frame, and an
// image whose answer a test can hold back to keep the first page load open.
import { readFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { addSceneSource, printable, timeoutError } from './scene.ts';

export const CONTROLLER_PORT = 47811;
export const CONTROLLER_ORIGIN = `http://127.0.0.1:${CONTROLLER_PORT}`;
const PAGE_ORIGIN = 'app://localhost';
const POLL_HOLD_MS = 25_000;
const FRAME_HTML = new URL('../../shell/tests/page/frame.html', import.meta.url);
// A 1x1 transparent GIF.
const PIXEL = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');

export interface PageEvent {
  type: string;
  page: string;
  at: number;
  [field: string]: unknown;
}

interface Job {
  id: number;
  code: string;
}

interface Pending {
  resolve(value: unknown): void;
  reject(reason: Error): void;
}

export class ShellController {
  readonly events: PageEvent[] = [];
  /** How long the page's held image waits before it is answered, at most. */
  holdImageMs = 0;
  private readonly heldImages = new Set<() => void>();
  private readonly queues = new Map<string, Job[]>();
  private readonly polls = new Map<string, ServerResponse>();
  private readonly pending = new Map<number, Pending>();
  private readonly timers = new Set<NodeJS.Timeout>();
  private nextId = 1;
  private readonly forgetScene = addSceneSource(() => this.describe());

  private constructor(private readonly server: Server) {}

  /** For failure reports: the last events the pages reported, and the pages that wait for scripts. */
  describe(count = 15): string[] {
    const shown = this.events.slice(-count);
    const first = shown.find((event) => typeof event.at === 'number')?.at;
    const lines = [
      this.events.length === 0
        ? 'page events: none reported'
        : `page events (${this.events.length > count ? `the last ${count} of ${this.events.length}` : `all ${this.events.length}`}):`,
      ...shown.map(({ type, page, at, ...rest }) => {
        const fields = Object.keys(rest).length ? ` ${printable(JSON.stringify(rest), 240)}` : '';
        const when = typeof at === 'number' && first !== undefined ? `+${((at - first) / 1000).toFixed(1)} s` : '(no time)';
        return `  ${when} ${printable(String(type))}${page ? ` page ${printable(String(page))}` : ''}${fields}`;
      }),
    ];
    lines.push(this.polls.size ? `pages waiting for scripts: ${[...this.polls.keys()].join(', ')}` : 'no page waits for scripts');
    const queued = [...this.queues].filter(([, jobs]) => jobs.length > 0);
    for (const [page, jobs] of queued) lines.push(`  ${jobs.length} script(s) not yet fetched by page ${page}`);
    return lines;
  }

  static async start(): Promise<ShellController> {
    const server = createServer();
    const controller = new ShellController(server);
    server.on('request', (req, res) => controller.handle(req, res));
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(CONTROLLER_PORT, '127.0.0.1', () => resolve());
    }).catch((error: unknown) => {
      controller.forgetScene();
      throw error;
    });
    return controller;
  }

  /** Answers the held image now, so the page's first load can finish. */
  releaseImages(): void {
    for (const answer of [...this.heldImages]) answer();
  }

  /** Forgets what earlier shells reported, between tests. */
  reset(): void {
    this.events.length = 0;
    this.holdImageMs = 0;
    for (const [, res] of this.polls) res.end('{}');
    this.polls.clear();
    this.queues.clear();
    for (const [, job] of this.pending) job.reject(new Error('controller reset'));
    this.pending.clear();
  }

  eventsOf(type: string): PageEvent[] {
    return this.events.filter((event) => event.type === type);
  }

  /** Resolves with the first event (already seen or still to come) that matches. */
  async waitFor(
    match: (event: PageEvent) => boolean,
    what: string,
    timeoutMs = 20_000,
    since = 0,
  ): Promise<PageEvent> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.events.slice(since).find(match);
      if (found) return found;
      if (Date.now() > deadline) throw await timeoutError(`no ${what} within ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  /** The first event of the type, among those from index `since` on. */
  waitForType(type: string, timeoutMs?: number, since = 0): Promise<PageEvent> {
    return this.waitFor((event) => event.type === type, `${type} event`, timeoutMs, since);
  }

  /** The page that reported its script last. */
  currentPage(): string {
    const last = this.eventsOf('script').at(-1);
    if (!last) throw new Error('no page has reported yet');
    return last.page;
  }

  /**
   * Evaluates `code` in the page (indirect eval; a promise result is awaited)
   * and resolves with its result, or rejects with the text the page caught.
   */
  evaluate<T = unknown>(code: string, page = this.currentPage(), timeoutMs = 20_000): Promise<T> {
    const job = { id: this.nextId++, code };
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(job.id);
        void timeoutError(`page ${page} did not answer ${code} within ${timeoutMs} ms`).then(reject);
      }, timeoutMs);
      this.pending.set(job.id, {
        resolve: (value) => {
          clearTimeout(timer);
          resolve(value as T);
        },
        reject: (reason) => {
          clearTimeout(timer);
          reject(reason);
        },
      });
      const poll = this.polls.get(page);
      if (poll) {
        this.polls.delete(page);
        poll.end(JSON.stringify(job));
      } else {
        this.queues.set(page, [...(this.queues.get(page) ?? []), job]);
      }
    });
  }

  async close(): Promise<void> {
    this.forgetScene();
    this.reset();
    for (const timer of this.timers) clearTimeout(timer);
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private handle(req: IncomingMessage, res: ServerResponse): void {
    res.setHeader('Access-Control-Allow-Origin', PAGE_ORIGIN);
    res.setHeader('Cache-Control', 'no-store');
    const url = new URL(req.url ?? '/', CONTROLLER_ORIGIN);
    if (req.method === 'OPTIONS') {
      res.setHeader('Access-Control-Allow-Methods', 'GET, POST');
      res.setHeader('Access-Control-Allow-Headers', 'Content-Type');
      res.end();
      return;
    }
    if (req.method === 'GET' && url.pathname === '/next') {
      this.poll(url.searchParams.get('page') ?? '', res);
      return;
    }
    if (req.method === 'GET' && url.pathname === '/frame.html') {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(readFileSync(FRAME_HTML));
      return;
    }
    if (req.method === 'GET' && url.pathname === '/redirect') {
      // An outside server's redirect, to wherever the test says.
      res.statusCode = 302;
      res.setHeader('Location', url.searchParams.get('to') ?? '/');
      res.end();
      return;
    }
    if (req.method === 'GET' && (url.pathname === '/navigate-top.html' || url.pathname === '/outside.html')) {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(
        url.pathname === '/outside.html'
          ? outsidePage(CONTROLLER_ORIGIN)
          : topNavigator(url.searchParams.get('to') ?? '', url.searchParams.get('target') ?? '_top'),
      );
      return;
    }
    if (req.method === 'GET' && url.pathname === '/framer.html') {
      // A page of a listed origin that frames many addresses of another one, with no press.
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(framer(url.searchParams.get('to') ?? '', Number(url.searchParams.get('count') ?? '1')));
      return;
    }
    if (req.method === 'GET' && url.pathname === '/nest.html') {
      // A page of another origin that frames the address the test gives.
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(nestingPage(url.searchParams.get('to') ?? ''));
      return;
    }
    if (req.method === 'GET' && url.pathname === '/attachment') {
      // A file the answer asks to be saved, under the name the test gives.
      res.setHeader('Content-Type', 'application/octet-stream');
      res.setHeader('Content-Disposition', `attachment; filename="${url.searchParams.get('name') ?? 'file'}"`);
      res.end(url.searchParams.get('body') ?? 'saved from another origin\n');
      return;
    }
    if (req.method === 'GET' && url.pathname === '/permission-probe.html') {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(PERMISSION_PROBE);
      return;
    }
    if (req.method === 'GET' && url.pathname === '/hold.gif') {
      const answer = () => {
        clearTimeout(timer);
        this.timers.delete(timer);
        this.heldImages.delete(answer);
        res.setHeader('Content-Type', 'image/gif');
        res.end(PIXEL);
      };
      const timer = setTimeout(answer, this.holdImageMs);
      this.timers.add(timer);
      this.heldImages.add(answer);
      return;
    }
    if (req.method === 'POST' && (url.pathname === '/event' || url.pathname === '/result')) {
      let body = '';
      req.setEncoding('utf8');
      req.on('data', (chunk: string) => (body += chunk));
      req.on('end', () => {
        res.end();
        this.receive(url.pathname, body);
      });
      return;
    }
    res.statusCode = 404;
    res.end();
  }

  private poll(page: string, res: ServerResponse): void {
    const queue = this.queues.get(page);
    if (queue && queue.length > 0) {
      res.end(JSON.stringify(queue.shift()));
      return;
    }
    this.polls.get(page)?.end('{}');
    this.polls.set(page, res);
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (this.polls.get(page) === res) {
        this.polls.delete(page);
        res.end('{}');
      }
    }, POLL_HOLD_MS);
    this.timers.add(timer);
    res.on('close', () => {
      clearTimeout(timer);
      this.timers.delete(timer);
      if (this.polls.get(page) === res) this.polls.delete(page);
    });
  }

  private receive(path: string, body: string): void {
    let message: Record<string, unknown>;
    try {
      message = JSON.parse(body) as Record<string, unknown>;
    } catch {
      return;
    }
    if (path === '/event') {
      this.events.push(message as PageEvent);
      return;
    }
    const job = this.pending.get(message.id as number);
    if (!job) return;
    this.pending.delete(message.id as number);
    if ('error' in message) job.reject(new PageError(String(message.error)));
    else job.resolve(message.result ?? null);
  }
}

/**
 * A page of another origin that tells the controller when it became a document
 * and when a link of the shell reached it: neither may happen in the shell's window.
 */
export function outsidePage(controllerOrigin: string): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>outside</title></head><body>outside
<script>
(function () {
  function report(event) {
    event.href = location.href;
    fetch(${JSON.stringify(controllerOrigin)} + '/event', { method: 'POST', body: JSON.stringify(event) }).catch(function () {});
  }
  window.addEventListener('op-deep-link', function (e) { report({ type: 'outside-link', detail: e.detail }); });
  report({ type: 'outside-page' });
})();
</script></body></html>`;
}

/**
 * A page for a frame that covers its whole box with a link to `to` for the top
 * window (or for `target`); it tells the controller once it is shown. (The web
 * view lets a frame of another origin move the top window only on a click.)
 */
function topNavigator(to: string, target: string): string {
  const attribute = (text: string) => text.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;');
  return `<!doctype html><html><head><meta charset="utf-8"><title>navigator</title>
<style>html,body{margin:0;height:100%}a{display:block;width:100%;height:100%}</style></head>
<body><a href="${attribute(to)}" target="${attribute(target)}">go</a>
<script>fetch('/event', { method: 'POST', body: JSON.stringify({ type: 'navigator', href: location.href }) });</script>
</body></html>`;
}

/** A page for a frame that puts `count` frames of `to` (each with its own `n`) into itself, then tells the controller. */
function framer(to: string, count: number): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>framer</title></head><body>
<script>
for (let n = 0; n < ${count}; n += 1) {
  const f = document.createElement('iframe');
  f.src = ${JSON.stringify(to)} + '?n=' + n;
  document.body.append(f);
}
fetch('/event', { method: 'POST', body: JSON.stringify({ type: 'framer', count: ${count} }) });
</script></body></html>`;
}

/** A page for a frame that frames `to` in turn, and tells the controller once it has put that frame in. */
function nestingPage(to: string): string {
  const src = to.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;');
  return `<!doctype html><html><head><meta charset="utf-8"><title>nest</title></head><body>
<iframe src="${src}"></iframe>
<script>fetch('/event', { method: 'POST', body: JSON.stringify({ type: 'nesting' }) });</script>
</body></html>`;
}

/**
 * A page of another origin, for a frame, that asks for the location and the camera and tells
 * the controller what it got: a position error of code 1, or NotAllowedError, is a refusal.
 */
const PERMISSION_PROBE = `<!doctype html><html><head><meta charset="utf-8"><title>probe</title></head><body>probe
<script>
(async function () {
  function ask(w) {
    var where = new Promise(function (resolve) {
      w.navigator.geolocation.getCurrentPosition(
        function () { resolve('position'); },
        function (e) { resolve(e.code === 1 ? 'refused' : 'asked: ' + e.message); },
        { timeout: 5000 });
    });
    var camera = w.navigator.mediaDevices.getUserMedia({ video: true }).then(
      function (stream) { stream.getTracks().forEach(function (t) { t.stop(); }); return 'stream'; },
      function (e) { return e.name === 'NotAllowedError' ? 'refused' : 'asked: ' + e.name; });
    return Promise.all([where, camera]);
  }
  // Its own document, and a blank one it makes and asks through at once.
  var own = await ask(window);
  var child = document.createElement('iframe');
  child.setAttribute('allow', 'geolocation; camera');
  document.body.append(child);
  var made = await ask(child.contentWindow);
  fetch('/event', { method: 'POST', body: JSON.stringify({ type: 'permission-probe', origin: self.origin, location: own[0], camera: own[1], madeLocation: made[0], madeCamera: made[1] }) });
})();
</script></body></html>`;

/** What the page caught while running a test's script (a rejection's text). */
export class PageError extends Error {}
