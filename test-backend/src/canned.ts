import { HttpError, type Reply } from './http.ts';

export interface CannedAnswer {
  method: string;
  path: string;
  status: number;
  /** JSON value, or a string sent as it stands (for answers that are not JSON). */
  body?: unknown;
  delay: number;
  headers: Record<string, string>;
  /** Uses left; undefined means for good. */
  times?: number;
  /** Closes the connection after the delay without answering, as a dropped link does. */
  drop?: true;
  /**
   * The backend answers for itself, late: `afterDelay` holds the request for the delay and
   * then handles it (it reaches the backend late); `beforeDelay` handles it at once and holds
   * the answer (the answer travels late). Status, body and headers are not used.
   */
  handle?: 'afterDelay' | 'beforeDelay';
}

const MAX_DELAY_MS = 120_000;
const HEADER_NAME = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;

export function parseCannedAnswer(input: unknown): CannedAnswer {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) fail('body must be a JSON object');
  const raw = input as Record<string, unknown>;
  const { method, path, status = 200, delay = 0, headers = {}, times, drop, handle } = raw;
  if (typeof method !== 'string' || !/^[A-Za-z]+$/.test(method)) fail('method must be an HTTP method');
  if (typeof path !== 'string' || !path.startsWith('/')) fail('path must start with /');
  if (!Number.isInteger(status) || (status as number) < 100 || (status as number) > 599) fail('status must be 100-599');
  if (!Number.isInteger(delay) || (delay as number) < 0 || (delay as number) > MAX_DELAY_MS) {
    fail(`delay must be 0-${MAX_DELAY_MS} ms`);
  }
  if (times !== undefined && (!Number.isInteger(times) || (times as number) < 1)) fail('times must be a positive integer');
  if (drop !== undefined && typeof drop !== 'boolean') fail('drop must be true or false');
  if (handle !== undefined && handle !== 'afterDelay' && handle !== 'beforeDelay') fail('handle must be afterDelay or beforeDelay');
  if (handle !== undefined && drop === true) fail('a dropped answer cannot be handled');
  if (typeof headers !== 'object' || headers === null || Array.isArray(headers)) fail('headers must be an object');
  for (const [name, value] of Object.entries(headers)) {
    if (!HEADER_NAME.test(name) || typeof value !== 'string' || /[\r\n]/.test(value)) fail(`invalid header ${name}`);
  }
  return {
    method: method.toUpperCase(),
    path,
    status: status as number,
    body: raw.body,
    delay: delay as number,
    headers: headers as Record<string, string>,
    ...(times === undefined ? {} : { times: times as number }),
    ...(drop === true ? { drop: true as const } : {}),
    ...(handle === undefined ? {} : { handle }),
  };
}

function fail(message: string): never {
  throw new HttpError(400, `Invalid canned answer: ${message}`, 'invalid_canned');
}

/**
 * Answers set by a test for a method and path (the query is ignored). Those with `times`
 * are used first, in the order set, until used up; then the latest one without `times`
 * answers for good. This lets a test script "fail once, then succeed".
 */
export class CannedAnswers {
  private answers: CannedAnswer[] = [];

  set(answer: CannedAnswer): void {
    if (answer.times === undefined) {
      this.answers = this.answers.filter(
        (a) => !(a.times === undefined && a.method === answer.method && a.path === answer.path),
      );
    }
    this.answers.push(answer);
  }

  clear(): void {
    this.answers = [];
  }

  /** Takes the answer for a request, using up one of its uses. */
  take(method: string, path: string): CannedAnswer | undefined {
    const matching = this.answers.filter((a) => a.method === method && a.path === path);
    const answer = matching.find((a) => a.times !== undefined) ?? matching.find((a) => a.times === undefined);
    if (answer?.times !== undefined) {
      answer.times -= 1;
      if (answer.times === 0) this.answers = this.answers.filter((a) => a !== answer);
    }
    return answer;
  }
}

export function cannedReply(answer: CannedAnswer): Reply {
  if (answer.drop) return { status: 0, drop: true };
  return { status: answer.status, body: answer.body, headers: answer.headers };
}
