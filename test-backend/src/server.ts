import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { CannedAnswers, cannedReply } from './canned.ts';
import { CONTROL_PREFIX, controlRouter } from './control.ts';
import { corsHeaders, isAllowedOrigin, preflightHeaders, ALLOWED_METHODS } from './cors.ts';
import { errorReply, HttpError, isJsonContentType, readBody, sendReply, type Reply } from './http.ts';
import { queryRecord, RequestLog } from './requestLog.ts';
import { resources } from './resources/index.ts';
import { Router, type RequestContext } from './router.ts';
import { MemoryStore } from './store.ts';

/** How the request log shows a bearer token, for tests that compare a logged header. */
export { loggedBearer } from './requestLog.ts';

export const DEFAULT_HOST = '127.0.0.1';

export interface Backend {
  readonly server: Server;
  readonly store: MemoryStore;
  /** Calls `listener` after every request answered: one may have changed the state. */
  onAnswer(listener: () => void): void;
  /** Listens on host:port (0 picks a free port) and resolves to the port. */
  listen(port: number, host?: string): Promise<number>;
  close(): Promise<void>;
}

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

function pathOf(requestUrl: string | undefined): string {
  try {
    return new URL(requestUrl ?? '/', 'http://backend.invalid').pathname;
  } catch {
    return '';
  }
}

function isControlPath(path: string): boolean {
  return path === CONTROL_PREFIX || path.startsWith(`${CONTROL_PREFIX}/`);
}

function controlRefusal(): Reply {
  return errorReply(403, 'Control is for local test drivers only', 'forbidden');
}

interface ParsedBody {
  value: unknown;
  invalidJson: boolean;
}

function parseBody(raw: string, contentType: string | undefined): ParsedBody {
  if (raw === '') return { value: null, invalidJson: false };
  try {
    return { value: JSON.parse(raw) as unknown, invalidJson: false };
  } catch {
    return { value: raw, invalidJson: isJsonContentType(contentType) };
  }
}

export function createBackend(): Backend {
  const store = new MemoryStore();
  const canned = new CannedAnswers();
  const log = new RequestLog();
  const api = new Router();
  const answered: Array<() => void> = [];
  const control = controlRouter({ canned, log, resetState: () => store.reset() });
  for (const register of resources) register(api, store, control);

  async function dispatch(router: Router, ctx: Omit<RequestContext, 'params'>): Promise<Reply> {
    const match = router.match(ctx.method, ctx.path);
    if (match.kind === 'none') return errorReply(404, 'Not found', 'not_found');
    if (match.kind === 'wrong-method') return errorReply(405, 'Method not allowed', 'method_not_allowed');
    return match.handler({ ...ctx, params: match.params });
  }

  async function answer(req: IncomingMessage): Promise<Reply> {
    const method = (req.method ?? 'GET').toUpperCase();
    const url = new URL(req.url ?? '/', 'http://backend.invalid');
    const origin = req.headers.origin;
    const body = parseBody(await readBody(req), req.headers['content-type']);
    const ctx = { method, path: url.pathname, query: url.searchParams, headers: req.headers, body: body.value };

    if (isControlPath(url.pathname)) {
      // Test drivers talk to the control from this machine and send no Origin. Any page, a
      // local one included, sends one: no page may mint tokens or read the request log.
      const local = LOOPBACK.has(req.socket.remoteAddress ?? '');
      if (!local || origin !== undefined) return controlRefusal();
      if (body.invalidJson) return errorReply(400, 'Invalid JSON body', 'invalid_json');
      return dispatch(control, ctx);
    }

    log.add({ method, url: req.url ?? '/', path: url.pathname, query: queryRecord(url.searchParams), headers: req.headers, body: body.value });
    const found = canned.take(method, url.pathname);
    const own = async (): Promise<Reply> => {
      if (body.invalidJson) return errorReply(400, 'Invalid JSON body', 'invalid_json');
      return dispatch(api, ctx);
    };
    if (!found) return own();
    if (found.handle === 'afterDelay') return sleep(found.delay).then(own);
    if (found.handle === 'beforeDelay') {
      // The answer is made now, and travels late; a refusal travels late too.
      const made = await own().then(
        (reply) => ({ reply }),
        (error: unknown) => ({ error }),
      );
      await sleep(found.delay);
      if ('error' in made) throw made.error;
      return made.reply;
    }
    return sleep(found.delay).then(() => cannedReply(found));
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const origin = req.headers.origin;
    // No page is told it may read a control answer.
    const control = isControlPath(pathOf(req.url));
    if (req.method === 'OPTIONS') {
      if (control) {
        sendReply(res, controlRefusal(), { Vary: 'Origin' });
      } else if (origin !== undefined && !isAllowedOrigin(origin)) {
        sendReply(res, errorReply(403, 'Origin not allowed', 'origin_not_allowed'), preflightHeaders(origin));
      } else {
        sendReply(res, { status: 204 }, { ...preflightHeaders(origin), Allow: ALLOWED_METHODS });
      }
      return;
    }
    let reply: Reply;
    try {
      reply = await answer(req);
    } catch (error) {
      reply =
        error instanceof HttpError
          ? errorReply(error.status, error.message, error.code, error.extra)
          : errorReply(500, 'Internal error', 'internal_error');
      if (!(error instanceof HttpError)) console.error(error);
    }
    if (reply.drop) res.destroy();
    else if (!res.destroyed) sendReply(res, reply, control ? { Vary: 'Origin' } : corsHeaders(origin));
    for (const listener of answered) listener();
  }

  const server = createServer((req, res) => void handle(req, res));

  return {
    server,
    store,
    onAnswer(listener) {
      answered.push(listener);
    },
    listen(port, host = DEFAULT_HOST) {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
          server.off('error', reject);
          resolve((server.address() as AddressInfo).port);
        });
      });
    },
    close() {
      return new Promise((resolve, reject) => {
        server.close((error) => (error ? reject(error) : resolve()));
        server.closeAllConnections();
      });
    },
  };
}
