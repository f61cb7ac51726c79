import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import type { LoggedRequest } from '../../test-backend/src/requestLog.ts';
import { endingWithTest } from './endsWithTest.ts';

/** How the request log shows a bearer token: compare a logged Authorization header with this. */
export { loggedBearer } from '../../test-backend/src/requestLog.ts';
export type { LoggedRequest } from '../../test-backend/src/requestLog.ts';

const backendDir = fileURLToPath(new URL('../../test-backend/', import.meta.url));
const tsxLoader = createRequire(import.meta.url).resolve('tsx');
const READY = /test backend listening on (http:\/\/\S+)/;

export interface RunningBackend {
  origin: string;
  /** Calls the backend's /__control endpoints (canned answers, request log, reset). */
  control(method: string, path: string, body?: unknown): Promise<unknown>;
  stop(): Promise<void>;
}

/** The calls the backend has logged since its last reset, oldest first. */
export async function loggedRequests(backend: RunningBackend): Promise<LoggedRequest[]> {
  return (await backend.control('GET', '/requests')) as LoggedRequest[];
}

/** Starts the real test backend process, as `npm start` would, on `port` (0: a free one). */
export function startTestBackend(port = 0): Promise<RunningBackend> {
  // A suite's backend keeps nothing: a state file named in the developer's environment (for
  // their own runs) is not passed on.
  const { OP_TEST_BACKEND_STATE: _kept, ...env } = process.env;
  const child = spawn(...endingWithTest(process.execPath, ['--import', tsxLoader, 'src/main.ts']), {
    cwd: backendDir,
    env: { ...env, PORT: String(port) },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const stop = async () => {
    if (child.exitCode === null) child.kill('SIGTERM');
    await exited;
  };

  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      void stop();
      reject(new Error('test backend did not start within 15 s'));
    }, 15_000);
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const origin = READY.exec(output)?.[1];
      if (!origin) return;
      clearTimeout(timer);
      resolve({ origin, stop, control: (method, path, body) => callControl(origin, method, path, body) });
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`test backend exited with ${code ?? 'a signal'} before it was ready`));
    });
  });
}

async function callControl(origin: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(`${origin}/__control${path}`, {
    method,
    ...(body === undefined ? {} : { headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }),
  });
  const payload: unknown = await res.json();
  if (!res.ok) throw new Error(`control ${method} ${path} answered ${res.status}: ${JSON.stringify(payload)}`);
  return payload;
}
