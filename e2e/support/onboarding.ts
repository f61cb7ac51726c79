import type { Page } from 'playwright-core';
import type { Harness } from './harness.ts';

/** A fresh page of a fresh profile (nothing stored), collecting the page's uncaught errors. */
export async function freshPage(harness: Harness): Promise<{ page: Page; errors: string[] }> {
  const browser = await harness.openBrowser();
  const page = await browser.context.newPage();
  // Well inside the test's own limit, so a missing text fails with its locator, not a time-out.
  page.setDefaultTimeout(8_000);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return { page, errors };
}

/** A member made through the control routes, as the session a sign-in leaves on the device. */
export interface StoredMember {
  playerId: string;
  token: string;
  nickname: string;
}

/**
 * Makes the page start signed in as the member (once: a later sign-out on the page stays).
 * `replacing` starts this page as the member whoever an earlier page of the same profile
 * left signed in, so one browser can serve several members one after the other.
 */
export async function startSignedIn(page: Page, member: StoredMember, { replacing = false } = {}): Promise<void> {
  await page.addInitScript(({ replacing: replace, ...session }) => {
    if (replace) {
      if (sessionStorage.getItem('op-e2e-signed-in')) return;
      sessionStorage.setItem('op-e2e-signed-in', '1');
      localStorage.clear();
    } else if (localStorage.getItem('op.player.id')) {
      return;
    }
    localStorage.setItem('op.locale.device', 'en');
    localStorage.setItem('op.player.id', session.playerId);
    localStorage.setItem('op.auth.token', session.token);
    localStorage.setItem('op.auth.issuedAt', String(Date.now()));
    localStorage.setItem('op.player.nickname', session.nickname);
  }, { playerId: member.playerId, token: member.token, nickname: member.nickname, replacing });
}

/**
 * A new page of the browser started signed in as the member at `path`, collecting the
 * page's uncaught errors; `opened` keeps it for the test to close. With `locale`, the member
 * has chosen that language.
 */
export async function memberPage(
  harness: Pick<Harness, 'pageOrigin'>,
  browser: { context: { newPage(): Promise<Page> } },
  who: StoredMember,
  path: string,
  opened: Page[],
  { locale }: { locale?: string } = {},
): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.context.newPage();
  opened.push(page);
  page.setDefaultTimeout(12_000);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await startSignedIn(page, who, { replacing: true });
  // After the sign-in's start script, which empties the storage first.
  if (locale) await page.addInitScript((code) => localStorage.setItem('op.locale', code), locale);
  await page.goto(`${harness.pageOrigin}${path}`);
  return { page, errors };
}

export function pathOf(page: Page): string {
  return new URL(page.url()).pathname;
}

/** Waits until the client's router has moved to the path. */
export async function waitForPath(page: Page, path: string): Promise<void> {
  await page.waitForFunction((expected) => window.location.pathname === expected, path);
}

/** Log-in accounts of the test backend, made through its control routes. */
export async function createAccount(
  harness: Harness,
  account: { email: string; password: string; nickname?: string; twoFactorMethods?: string[]; phone?: string; twoFactorCode?: string; noPlayer?: boolean },
): Promise<{ playerId: string }> {
  return (await harness.backend.control('POST', '/accounts', account)) as { playerId: string };
}

/** A log-in account of the test backend, as the session a log-in on a device leaves. */
export async function loggedInAccount(harness: Harness, nickname: string, password = 'long enough'): Promise<StoredMember> {
  const email = `${nickname.toLowerCase()}-${crypto.randomUUID()}@example.org`;
  const { playerId } = await createAccount(harness, { email, password, nickname });
  const answer = await fetch(`${harness.backend.origin}/api/mobile/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password, deviceId: crypto.randomUUID() }),
  });
  const { token } = (await answer.json()) as { token: string };
  return { playerId, token, nickname };
}

export interface LoggedRequest {
  method: string;
  path: string;
  body: unknown;
}

export async function requestsTo(harness: Harness, method: string, path: string): Promise<LoggedRequest[]> {
  const log = (await harness.backend.control('GET', '/requests')) as LoggedRequest[];
  return log.filter((r) => r.method === method && r.path === path);
}
