// Test support only: a stand-in for the outside chat and video service that takes every request
// and answers none, so the libraries wait and nothing leaves this machine.
import { createServer, type Server } from 'node:http';
import type { Socket } from 'node:net';
import { afterAll, beforeAll } from 'vitest';

export interface SilentService {
  /** Where it listens, once the file's tests have begun. */
  readonly origin: string;
}

/** Starts the service before the file's tests; it ends with the test run. */
export function useSilentService(): SilentService {
  let server: Server;
  let origin = '';
  const sockets = new Set<Socket>();
  beforeAll(async () => {
    // The location hint is answered at once (with no location): asked for by every client made,
    // it would otherwise still be waiting when the file ends, and fail loudly then.
    server = createServer((request, response) => {
      if (request.url?.startsWith('/hint')) response.end();
    });
    server.on('connection', (socket) => {
      sockets.add(socket);
      socket.on('error', () => undefined);
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  });
  // Left to end with the test run: cutting the silent connections would only make the libraries'
  // own pending requests fail loudly after the tests have passed.
  afterAll(() => {
    for (const socket of sockets) socket.unref();
    server.unref();
  });
  return {
    get origin() {
      return origin;
    },
  };
}
