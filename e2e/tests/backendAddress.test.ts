// The browser suites' pages talk to the backend origin baked into the export, and Chromium sends
// those connections to the suite's own test backend. Nothing of a browser suite may reach the
// baked origin itself: there a shell suite of another checkout on this machine runs its backend.
import { createServer, type Server } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bakedApiBaseUrl } from '../support/browser.ts';
import { useHarness } from '../support/harness.ts';
import { holdShellPorts } from '../support/shellPortLock.ts';
import { loggedRequests } from '../support/testBackend.ts';
import { waitUntil } from '../support/shellDesktop.ts';

const harness = useHarness({ resetEachTest: false });
const baked = new URL(bakedApiBaseUrl());

// The shell suites' lock keeps this machine's shell suites off the baked origin meanwhile, and
// a listener there catches whatever reaches it.
let release: (() => void) | undefined;
let catcher: Server | undefined;
const caught: string[] = [];
beforeAll(async () => {
  release = await holdShellPorts();
  catcher = createServer((request, response) => {
    caught.push(`${request.method} ${request.url}`);
    response.end();
  });
  await new Promise<void>((resolve, reject) => {
    catcher!.once('error', (error) => reject(new Error(`the baked backend origin ${baked.origin} is taken: ${error.message}`)));
    catcher!.listen(Number(baked.port || 80), baked.hostname, resolve);
  });
}, 30 * 60_000);
afterAll(async () => {
  await new Promise((resolve) => (catcher ? catcher.close(resolve) : resolve(undefined)));
  release?.();
});

describe('a browser suite page', () => {
  it('reaches its own test backend for the baked origin, also with a call it sends as it closes', async () => {
    const browser = await harness.openBrowser();
    const page = await browser.context.newPage();
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.evaluate((origin) => {
      void fetch(`${origin}/api/probe/open`, { mode: 'no-cors' });
      addEventListener('pagehide', () => {
        void fetch(`${origin}/api/probe/closing`, { method: 'POST', body: 'bye', keepalive: true, mode: 'no-cors' });
      });
    }, baked.origin);
    await page.close({ runBeforeUnload: true });
    const paths = () => loggedRequests(harness.backend).then((requests) => requests.map((r) => r.path));
    await waitUntil(async () => (await paths()).includes('/api/probe/closing'), 'the closing call at the test backend', 10_000).catch(
      () => undefined,
    );
    expect({ backend: (await paths()).filter((p) => p.startsWith('/api/probe/')), baked: caught }).toEqual({
      backend: ['/api/probe/open', '/api/probe/closing'],
      baked: [],
    });
  });
});
