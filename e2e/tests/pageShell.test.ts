import { describe, expect, it } from 'vitest';
import { bakedApiBaseUrl } from '../support/browser.ts';
import { useHarness } from '../support/harness.ts';
import { loggedBearer } from '../support/testBackend.ts';

const VOID = 'rgb(8, 4, 16)';
const harness = useHarness({ resetEachTest: false });

describe('page shell', () => {
  it('paints a deep route in the void colour before any script runs', async () => {
    const browser = await harness.openBrowser({ javaScriptEnabled: false });
    const page = await browser.context.newPage();
    const response = await page.goto(`${harness.pageOrigin}/join/abc`);
    expect(response?.status()).toBe(200);
    const shell = await page.evaluate(() => {
      const root = document.getElementById('root');
      const blank = root?.firstElementChild;
      const rect = blank?.getBoundingClientRect();
      return {
        lang: document.documentElement.lang,
        title: document.title,
        body: getComputedStyle(document.body).backgroundColor,
        blank: blank ? getComputedStyle(blank).backgroundColor : null,
        blankSize: rect ? [rect.width, rect.height] : null,
      };
    });
    expect(shell).toEqual({ lang: 'en', title: '', body: VOID, blank: VOID, blankSize: [1180, 820] });
  });

  it('serves every route path the same page and mounts the client without errors', async () => {
    const browser = await harness.openBrowser();
    const page = await browser.context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const bodies = new Set<string>();
    for (const path of ['/', '/join/abc', '/circle/42/edit', '/account/']) {
      const response = await page.goto(`${harness.pageOrigin}${path}`, { waitUntil: 'load' });
      bodies.add((await response?.text()) ?? '');
      // createRoot marks its container; the prerendered blank view alone would not.
      await page.waitForFunction(() =>
        Object.keys(document.getElementById('root') ?? {}).some((key) => key.startsWith('__reactContainer')),
      );
      expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(VOID);
    }
    expect(bodies.size).toBe(1);
    expect(errors).toEqual([]);
  });

  it('sends the page backend calls to the test backend, with CORS for the page origin', async () => {
    await harness.backend.control('POST', '/reset');
    await harness.backend.control('POST', '/canned', {
      method: 'POST',
      path: '/api/mobile/ping',
      status: 200,
      body: { pong: true },
    });
    const browser = await harness.openBrowser();
    const page = await browser.context.newPage();
    await page.goto(`${harness.pageOrigin}/`);
    const answer = await page.evaluate(async (base) => {
      const res = await fetch(`${base}/api/mobile/ping`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json', Authorization: 'Bearer t-1' },
        body: JSON.stringify({ deviceId: 'd-1' }),
      });
      return { status: res.status, body: (await res.json()) as unknown };
    }, bakedApiBaseUrl());
    expect(answer).toEqual({ status: 200, body: { pong: true } });
    // The client pings the backend on its own at every page load; this test's call carries its token.
    const log = ((await harness.backend.control('GET', '/requests')) as Array<{ headers?: Record<string, unknown> }>).filter(
      (entry) => entry.headers?.authorization === loggedBearer('t-1'),
    );
    expect(log).toMatchObject([
      { method: 'POST', path: '/api/mobile/ping', headers: { authorization: loggedBearer('t-1') }, body: { deviceId: 'd-1' } },
    ]);
  });
});
