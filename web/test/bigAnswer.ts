// Test support only: answers larger than the test backend's control endpoint takes.
import { createServer, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface BigAnswer {
  /** Bytes of the body written before the client went away or it was all sent. */
  written(): number;
  /** Waits for the exchange to end and stops the server. */
  done(): Promise<void>;
}

/**
 * Serves every request with one JSON text of `size` bytes (a string of a's), sent in chunks,
 * with or without a length header, and points `target.origin` at it.
 */
export async function serveBigAnswer(target: { origin: string }, status: number, size: number, declareLength: boolean): Promise<BigAnswer> {
  let written = 0;
  let closed: Promise<void> = Promise.resolve();
  const server = createServer((_req, res: ServerResponse) => {
    closed = new Promise((resolve) => res.on('close', resolve));
    res.writeHead(status, { 'Content-Type': 'application/json', ...(declareLength ? { 'Content-Length': String(size) } : {}) });
    const text = Buffer.alloc(size, 0x61);
    text[0] = 0x22;
    text[size - 1] = 0x22;
    const pump = () => {
      while (written < size) {
        const part = text.subarray(written, written + 64 * 1024);
        written += part.length;
        if (!res.write(part)) return void res.once('drain', pump);
      }
      res.end();
    };
    pump();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  target.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    written: () => written,
    async done() {
      await closed;
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
