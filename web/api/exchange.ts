import { ApiError, type ApiErrorFields } from './apiError.ts';
import { API_BASE_URL } from './config.ts';
import { isSafeRequestPath } from './paths.ts';
import { always, isRecord, shape, text } from './answer.ts';

export interface Deadline {
  signal: AbortSignal;
  /** Stops the timer and the watch on the caller's signal. */
  dispose(): void;
}

/** One abort signal for a whole exchange: the time-out or the caller's own signal ends it. */
export function startDeadline(timeoutMs: number, callerSignal?: AbortSignal): Deadline {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  const onCallerAbort = (): void => controller.abort();
  if (callerSignal?.aborted) controller.abort();
  else callerSignal?.addEventListener('abort', onCallerAbort, { once: true });
  return {
    signal: controller.signal,
    dispose() {
      clearTimeout(timer);
      callerSignal?.removeEventListener('abort', onCallerAbort);
    },
  };
}

/** The backend address of a path; a path that would leave the endpoint it names is refused. */
export function backendUrl(path: string): string {
  if (!isSafeRequestPath(path)) {
    throw new ApiError('client', `Refused to send a request to ${path}`, { code: 'invalid_path' });
  }
  return `${API_BASE_URL}${path}`;
}

/**
 * The largest answer body taken, in bytes. Well above any answer the backend gives; a body
 * past it is not read on (a runaway or hostile answer would hold the page's memory and
 * stall it while parsed and drawn).
 */
export const MAX_ANSWER_BYTES = 4 * 1024 * 1024;

export function answerTooLargeError(path: string): ApiError {
  return new ApiError('parse', `The answer from ${path} is larger than ${MAX_ANSWER_BYTES / (1024 * 1024)} MB`, {
    textKey: 'errors.tooLarge',
  });
}

/**
 * An answer's body as text, decoded as UTF-8 like `Response.text()`. A body larger than
 * `MAX_ANSWER_BYTES` fails with a `parse` ApiError as soon as that shows (from its declared
 * length, else while it streams in), and the rest of it is not fetched.
 */
export async function readAnswerText(response: Response, path: string): Promise<string> {
  const declared = Number(response.headers.get('Content-Length') ?? '');
  if (declared > MAX_ANSWER_BYTES) {
    await response.body?.cancel().catch(() => undefined);
    throw answerTooLargeError(path);
  }
  if (response.body === null) return '';
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let size = 0;
  let text = '';
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > MAX_ANSWER_BYTES) {
      await reader.cancel().catch(() => undefined);
      throw answerTooLargeError(path);
    }
    text += decoder.decode(value, { stream: true });
  }
  return text + decoder.decode();
}

export function timeoutError(path: string): ApiError {
  return new ApiError('timeout', `Request to ${path} timed out`);
}


/**
 * The backend's `{error, code}` body. Both are taken only when they are texts: they end up
 * on screen and in comparisons, and an object there would show as "[object Object]".
 */
export function parseErrorBody(text: string): Pick<ApiErrorFields, 'serverMessage' | 'code' | 'details'> {
  if (text === '') return {};
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return {};
  }
  if (!isRecord(body)) return {};
  const { error, code } = readErrorBody(body);
  // The whole body goes on as it came: whoever reads more of it (the standing) reads it by a shape of its own.
  return { ...(error !== null ? { serverMessage: error } : {}), ...(code !== null ? { code } : {}), details: body };
}

/** What every refusal may say: the server's words and a code naming the refusal. */
export const readErrorBody = always(shape({ error: text, code: text }));

export function statusKind(status: number): 'server' | 'client' {
  return status >= 500 ? 'server' : 'client';
}
