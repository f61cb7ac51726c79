import type { IncomingMessage, ServerResponse } from 'node:http';

/** A failure a handler wants answered as the backend's `{error, code}` body, plus any extra fields. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly code: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export interface Reply {
  status: number;
  /** JSON-encoded unless it is a string, which is sent as it stands. Absent: empty body. */
  body?: unknown;
  headers?: Record<string, string>;
  /** No answer at all: the connection is closed (a canned fault). */
  drop?: true;
}

export const MAX_BODY_BYTES = 1024 * 1024;

export function errorReply(status: number, error: string, code: string, extra: Record<string, unknown> = {}): Reply {
  return { status, body: { ...extra, error, code } };
}

export async function readBody(req: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req as AsyncIterable<Buffer>) {
    size += chunk.length;
    if (size > MAX_BODY_BYTES) throw new HttpError(413, 'Request body too large', 'body_too_large');
    chunks.push(chunk);
  }
  return Buffer.concat(chunks).toString('utf8');
}

export function isJsonContentType(contentType: string | undefined): boolean {
  return /\bjson\b/i.test(contentType ?? '');
}

export function sendReply(res: ServerResponse, reply: Reply, extraHeaders: Record<string, string>): void {
  const headers: Record<string, string> = { ...extraHeaders };
  let payload = '';
  if (typeof reply.body === 'string') {
    payload = reply.body;
    headers['Content-Type'] = 'text/plain; charset=utf-8';
  } else if (reply.body !== undefined) {
    payload = JSON.stringify(reply.body);
    headers['Content-Type'] = 'application/json; charset=utf-8';
  }
  Object.assign(headers, reply.headers);
  res.writeHead(reply.status, headers);
  res.end(payload);
}
