// Test support only: runs the in-memory backend inside a unit test. Pages never import this.
import { createBackend } from 'orvantance-pellit-test-backend/server';
import { beforeEach } from 'vitest';
import { useFileResource } from './fileResource.ts';

/** How the request log shows a bearer token: compare a logged Authorization header with this. */
export { loggedBearer } from 'orvantance-pellit-test-backend/server';

export interface LoggedCall {
  method: string;
  /** The request target as it arrived, query included. */
  url: string;
  path: string;
  query: Record<string, string | string[]>;
  headers: Record<string, string | string[] | undefined>;
  body: unknown;
}

export interface TestPlayer {
  playerId: string;
  nickname: string;
  token: string;
}

export interface RunningTestBackend {
  /** Origin to put in place of API_BASE_URL. */
  origin: string;
  control(method: string, path: string, body?: unknown): Promise<unknown>;
  /** Sets a scripted answer (see the backend's canned answers). */
  canned(answer: Record<string, unknown>): Promise<void>;
  createPlayer(init?: { nickname?: string }): Promise<TestPlayer>;
  requests(): Promise<LoggedCall[]>;
  reset(): Promise<void>;
  close(): Promise<void>;
}

/**
 * Two calls that overlap: `slow` (one whose canned answer is delayed) is sent first, then
 * `meanwhile` runs to its end, and only then does `slow` finish.
 */
export async function overlapping(slow: () => Promise<unknown>, meanwhile: () => Promise<unknown>): Promise<void> {
  const first = slow();
  // Long enough for the first call to reach the backend and take its canned answer.
  await new Promise((resolve) => setTimeout(resolve, 50));
  await meanwhile();
  await first;
}

/**
 * Starts the test backend on a free port. Point the client at it by replacing the origin
 * setting in the test file (a module mock must be written in the test file itself):
 *
 *   const target = vi.hoisted(() => ({ origin: '' }));
 *   vi.mock('../api/config.ts', () => ({ get API_BASE_URL() { return target.origin; } }));
 *   const backend = useTestBackend(target);
 */
export async function startTestBackend(): Promise<RunningTestBackend> {
  const backend = createBackend();
  const origin = `http://127.0.0.1:${await backend.listen(0)}`;

  async function control(method: string, path: string, body?: unknown): Promise<unknown> {
    const init: RequestInit = { method };
    if (body !== undefined) {
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    const res = await fetch(`${origin}/__control${path}`, init);
    const text = await res.text();
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${text}`);
    return text === '' ? undefined : (JSON.parse(text) as unknown);
  }

  return {
    origin,
    control,
    canned: async (answer) => {
      await control('POST', '/canned', answer);
    },
    createPlayer: async (init = {}) => (await control('POST', '/players', init)) as TestPlayer,
    requests: async () => (await control('GET', '/requests')) as LoggedCall[],
    reset: async () => {
      await control('POST', '/reset');
    },
    close: () => backend.close(),
  };
}

/**
 * One backend for the test file, reset before every test, with `target.origin` (the mocked
 * API_BASE_URL) pointing at it. The returned handle is usable inside tests.
 */
export function useTestBackend(target: { origin: string }): RunningTestBackend {
  const current = useFileResource('the test backend', startTestBackend, (running) => running.close());
  beforeEach(async () => {
    target.origin = current().origin;
    await current().reset();
  });
  return {
    get origin() {
      return current().origin;
    },
    control: (...args) => current().control(...args),
    canned: (answer) => current().canned(answer),
    createPlayer: (init) => current().createPlayer(init),
    requests: () => current().requests(),
    reset: () => current().reset(),
    close: () => current().close(),
  };
}
