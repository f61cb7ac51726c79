import type { IncomingHttpHeaders } from 'node:http';

export interface LoggedRequest {
  method: string;
  /** The request target exactly as it arrived: the path with its query, if any. */
  url: string;
  path: string;
  query: Record<string, string | string[]>;
  headers: IncomingHttpHeaders;
  body: unknown;
}

export function queryRecord(query: URLSearchParams): Record<string, string | string[]> {
  const record: Record<string, string | string[]> = {};
  for (const key of new Set(query.keys())) {
    const values = query.getAll(key);
    record[key] = values.length === 1 ? (values[0] ?? '') : values;
  }
  return record;
}

const BEARER_SHOWN = 6;
const REDACTED = '[redacted]';
/** Body fields that hold a secret the member typed. */
const SECRET_FIELDS: ReadonlySet<string> = new Set(['password', 'newPassword', 'currentPassword', 'code', 'recoveryCode', 'resetToken']);

/**
 * How the log shows a call's bearer token: enough of it for a test to tell whose token was
 * sent, not enough to use it. Tests compare with this same function.
 */
export function loggedBearer(token: string): string {
  return `Bearer ${token.slice(0, BEARER_SHOWN)}…`;
}

function loggedAuthorization(value: string): string {
  const bearer = /^Bearer (.*)$/s.exec(value);
  return bearer ? loggedBearer(bearer[1] ?? '') : REDACTED;
}

function redactedBody(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redactedBody);
  if (typeof value !== 'object' || value === null) return value;
  return Object.fromEntries(
    Object.entries(value).map(([field, inner]) => [field, SECRET_FIELDS.has(field) ? REDACTED : redactedBody(inner)]),
  );
}

/**
 * The calls the API received, for tests to read through the control endpoint. The log is
 * readable by anyone who can reach the control, so it keeps no usable secret: bearer tokens
 * are cut short and the typed secrets of JSON bodies are replaced.
 */
export class RequestLog {
  private entries: LoggedRequest[] = [];

  add(entry: LoggedRequest): void {
    const { authorization } = entry.headers;
    const headers = authorization === undefined ? entry.headers : { ...entry.headers, authorization: loggedAuthorization(authorization) };
    this.entries.push({ ...entry, headers, body: redactedBody(entry.body) });
  }

  list(): readonly LoggedRequest[] {
    return this.entries;
  }

  clear(): void {
    this.entries = [];
  }
}
