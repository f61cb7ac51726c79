import type { Page } from 'playwright-core';
import type { Harness } from './harness.ts';

/** The ways a backend or the road to it fails, as the test backend's canned answers. */
export const FAULTS = {
  unavailable: { status: 503, body: { error: 'Down for maintenance', code: 'maintenance' } },
  tooMany: { status: 429, headers: { 'Retry-After': '1' }, body: { error: 'Slow down', code: 'rate_limited' } },
  gatewayPage: { status: 502, headers: { 'Content-Type': 'text/html' }, body: '<html><body><h1>502 Bad Gateway</h1></body></html>' },
  htmlOk: { status: 200, headers: { 'Content-Type': 'text/html' }, body: '<!doctype html><title>Sign in to the Wi-Fi</title>' },
  dropped: { drop: true },
} as const;
export type Fault = keyof typeof FAULTS;
export const FAULT_KINDS = Object.keys(FAULTS) as Fault[];

/**
 * Refusals by something in front of the backend (a proxy, a gateway, a captive portal): a
 * client status without the backend's own error body, or with a code that is no text. They
 * say nothing about the member.
 */
export const FRONT_REFUSALS = {
  notFoundPage: { status: 404, headers: { 'Content-Type': 'text/html' }, body: '<html><body><h1>404 Not Found</h1></body></html>' },
  forbiddenPage: { status: 403, headers: { 'Content-Type': 'text/html' }, body: '<html><body><h1>403 Forbidden</h1></body></html>' },
  bareUnauthorized: { status: 401, body: { error: 'Unauthorized' } },
  listedCode: { status: 401, body: { error: ['Sign in to continue.'], code: ['invalid_token'] } },
} as const;
export type FrontRefusal = keyof typeof FRONT_REFUSALS;

/** The backend's own word that it no longer takes the token a call was made with. */
export const TOKEN_REFUSED = { status: 401, body: { error: 'Sign in to continue.', code: 'invalid_token' } } as const;

/** Makes the backend answer the method and path with the fault, `times` times or until healed. */
export async function injectFault(harness: Harness, method: string, path: string, fault: Fault | FrontRefusal, times?: number): Promise<void> {
  const answer = fault in FAULTS ? FAULTS[fault as Fault] : FRONT_REFUSALS[fault as FrontRefusal];
  await harness.backend.control('POST', '/canned', { method, path, ...answer, ...(times === undefined ? {} : { times }) });
}

/** Ends every injected fault: the backend answers for itself again. */
export async function healBackend(harness: Harness): Promise<void> {
  await harness.backend.control('DELETE', '/canned');
}

/** The page as hiding the window in the tray (`hidden`) and showing it again (`visible`) leave it. */
export async function setVisibility(page: Page, state: DocumentVisibilityState): Promise<void> {
  try {
    await page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
  } catch (error) {
    // What the page did on the change started it afresh (a sign-out by the backend's refusal
    // does): the new page is shown, as the browser has it.
    if (!String(error).includes('Execution context was destroyed')) throw error;
  }
}

/** The window hidden in the tray and shown again: the client's return to active. */
export async function hideAndShow(page: Page): Promise<void> {
  await setVisibility(page, 'hidden');
  await setVisibility(page, 'visible');
}
