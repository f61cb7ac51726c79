// An http server of an outside origin for the shell's navigation tests: it keeps
// every request it gets, and answers every page with one that reports to the
// controller when it becomes a document.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { CONTROLLER_ORIGIN, outsidePage } from './shellController.js';

export interface OutsideRequest {
  method: string;
  path: string;
  body: string;
}

export class OutsideServer {
  readonly requests: OutsideRequest[] = [];

  private constructor(
    private readonly server: Server,
    readonly origin: string,
  ) {}

  static async start(): Promise<OutsideServer> {
    const server = createServer();
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', () => resolve());
    });
    const { port } = server.address() as AddressInfo;
    const outside = new OutsideServer(server, `http://127.0.0.1:${port}`);
    server.on('request', (req, res) => {
      let body = '';
      req.setEncoding('utf8');
      req.on('data', (chunk: string) => (body += chunk));
      req.on('end', () => {
        outside.requests.push({ method: req.method ?? '', path: req.url ?? '', body });
        res.setHeader('Content-Type', 'text/html; charset=utf-8');
        res.end(outsidePage(CONTROLLER_ORIGIN));
      });
    });
    return outside;
  }

  url(path: string): string {
    return `${this.origin}${path}`;
  }

  async close(): Promise<void> {
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }
}
