// Test support only: one backend per test file on a free port, reset before every test.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { createBackend, type Backend } from './server.ts';

export interface BackendHarness {
  backend(): Backend;
  /** Origin of the running backend. */
  base(): string;
  /** A control call whose answer the test judges itself. */
  rawControl(method: string, path: string, body?: unknown): Promise<Response>;
  /** A control call that must succeed. */
  control(method: string, path: string, body?: unknown): Promise<Response>;
}

export function useBackendHarness(): BackendHarness {
  let backend: Backend | undefined;
  let base = '';

  beforeAll(async () => {
    backend = createBackend();
    base = `http://127.0.0.1:${await backend.listen(0)}`;
  });
  afterAll(() => backend?.close());

  const rawControl = (method: string, path: string, body?: unknown): Promise<Response> => {
    const init: RequestInit = { method };
    if (body !== undefined) {
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    return fetch(`${base}/__control${path}`, init);
  };
  const control = async (method: string, path: string, body?: unknown): Promise<Response> => {
    const res = await rawControl(method, path, body);
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${await res.text()}`);
    return res;
  };

  beforeEach(() => control('POST', '/reset'));

  return {
    backend: () => {
      if (!backend) throw new Error('the backend runs only inside tests');
      return backend;
    },
    base: () => base,
    rawControl,
    control,
  };
}
