import { ApiError } from './apiError.ts';
import { backendUrl, parseErrorBody, readAnswerText, startDeadline, statusKind, timeoutError } from './exchange.ts';

export { ApiError, isApiError, type ApiErrorFields, type ApiErrorKey, type ApiErrorKind } from './apiError.ts';
export { API_BASE_URL } from './config.ts';
export { APP_NAME, APP_VERSION, CHANGESET, EMPTY_GUID, MARKETING_VERSION, OFFLINE_DEMO, WebRoutes } from './buildInfo.ts';
export { describeDevice, deviceFamilyOf, hardwareId, isDesktopShell, type DeviceDescription, type DeviceFamily } from './device.ts';
export { actionErrorText, errorText, shortErrorText, storedErrorText, storeErrorText, type Translate } from './errorText.ts';
export { apiPath } from './paths.ts';
export { utcInstant, utcInstantOrNull } from './time.ts';
export { UPLOAD_TIMEOUT_MS, uploadPart, uploadPicture, type PictureUpload } from './upload.ts';

export const DEFAULT_TIMEOUT_MS = 15_000;

/**
 * Where calls made with a token report what they learn of the account standing, with the
 * token they were made with (an answer for a sign-in that has ended since tells nothing).
 */
export interface StandingReporter {
  refused(status: number, code: string | undefined, body: unknown, token: string): void;
  accepted(token: string): void;
}

let standingReporter: StandingReporter | null = null;

/** Installed by the account standing's store, which sits above this layer. */
export function reportStandingTo(reporter: StandingReporter): void {
  standingReporter = reporter;
}

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface RequestOptions {
  method?: HttpMethod;
  /** Any JSON value; left out of the request only when undefined (null is sent). */
  body?: unknown;
  /** The session's bearer token; absent or empty makes an anonymous call. */
  token?: string | null;
  timeoutMs?: number;
  signal?: AbortSignal;
  /**
   * A success does not clear the account standing. For the standing's own calls (appeals):
   * they succeed while the account is still suspended, and their answer is the new ban.
   */
  keepStanding?: boolean;
}

/**
 * The client's one JSON call to the backend. Resolves to the parsed answer, or to undefined
 * for an empty body; fails only with an ApiError. Calls made with a token report refusals
 * and acceptances to the account standing.
 */
export async function request<T = unknown>(path: string, options: RequestOptions = {}): Promise<T | undefined> {
  const { method = 'GET', body, token, timeoutMs = DEFAULT_TIMEOUT_MS, signal, keepStanding = false } = options;
  const url = backendUrl(path);
  const bearer = typeof token === 'string' && token !== '' ? token : null;
  const headers: Record<string, string> = { 'Content-Type': 'application/json', Accept: 'application/json' };
  if (bearer !== null) headers.Authorization = `Bearer ${bearer}`;
  const deadline = startDeadline(timeoutMs, signal);
  try {
    const response = await fetch(url, {
      method,
      headers,
      signal: deadline.signal,
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    if (response.status < 200 || response.status > 299) {
      // An error body that cannot be read (or is too large to) only loses the server's words, not the failure.
      const text = await readAnswerText(response, path).catch(() => '');
      const fields = parseErrorBody(text);
      if (bearer !== null) standingReporter?.refused(response.status, fields.code, fields.details, bearer);
      throw new ApiError(statusKind(response.status), `Vantory responded ${response.status} for ${method} ${path}`, {
        status: response.status,
        ...fields,
      });
    }
    if (bearer !== null && !keepStanding) standingReporter?.accepted(bearer);
    const text = await readAnswerText(response, path);
    if (text === '') return undefined;
    try {
      return JSON.parse(text) as T;
    } catch {
      throw new ApiError('parse', `Could not parse response from ${path}`);
    }
  } catch (error) {
    if (error instanceof ApiError) throw error;
    if (deadline.signal.aborted) throw timeoutError(path);
    throw new ApiError('network', `Could not reach Vantory at ${path}`);
  } finally {
    deadline.dispose();
  }
}
