import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, relative, sep } from 'node:path';
import { resolveStoredKey } from './shellPaths.ts';

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.wav': 'audio/wav',
};

export interface StaticShellServer {
  origin: string;
  close(): Promise<void>;
}

/**
 * Serves an export folder the way the shell serves its asset table: files are known by
 * key up front (as in the table), so no request path ever reaches the file system.
 */
export async function serveExport(folder: string): Promise<StaticShellServer> {
  const files = new Map<string, string>();
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const file = join(entry.parentPath, entry.name);
    files.set(`/${relative(folder, file).split(sep).join('/')}`, file);
  }
  if (!files.has('/index.html')) throw new Error(`${folder} has no index.html: build the web client first`);

  const server = createServer((req, res) => {
    const requested = new URL(req.url ?? '/', 'http://shell.invalid').pathname;
    const key = resolveStoredKey(requested, (k) => files.has(k)) ?? '/index.html';
    // Like the shell, the type follows the requested path's extension, then the file's.
    const type = CONTENT_TYPES[extname(requested)] ?? CONTENT_TYPES[extname(key)] ?? 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(readFileSync(files.get(key) as string));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}
