import { ApiError, type ApiErrorFields } from './apiError.ts';
import { API_BASE_URL } from './config.ts';
import { isSafeRequestPath } from './paths.ts';
import { isRecord } from './answer.ts';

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
  return {
    ...(typeof body.error === 'string' ? { serverMessage: body.error } : {}),
    ...(typeof body.code === 'string' ? { code: body.code } : {}),
    details: body,
  };
}

export function statusKind(status: number): 'server' | 'client' {
  return status >= 500 ? 'server' : 'client';
}
