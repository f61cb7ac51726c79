import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { resolveApiBaseUrl } from '../../web/api/apiBaseUrl.ts';
import { reportPagesOnFailure } from './pageEvents.ts';

const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** The backend origin the export was built with (same env setting, same default). */
export function bakedApiBaseUrl(): string {
  return resolveApiBaseUrl(process.env.API_BASE_URL);
}

export interface BrowserOptions {
  /** Origin of the test backend that stands in for the one baked into the build. */
  backendOrigin: string;
  javaScriptEnabled?: boolean;
  /** Further Chromium arguments (a fake camera, say). */
  args?: readonly string[];
}

export interface TestBrowser {
  context: BrowserContext;
  close(): Promise<void>;
}

/**
 * A fresh Chromium profile per browser, so stored sessions never leak between tests.
 *
 * The export has API_BASE_URL baked in (the same env setting is read here to know it).
 * Rather than rebuilding per run, requests to that origin are re-addressed to the test
 * backend's free port, so a suite never collides with a backend already on 8787; the
 * page still sees its configured origin, and the backend's CORS answers follow the page.
 */
export async function openBrowser({ backendOrigin, javaScriptEnabled = true, args = [] }: BrowserOptions): Promise<TestBrowser> {
  const profile = mkdtempSync(join(tmpdir(), 'op-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    args: [...CHROMIUM_ARGS, ...args],
    javaScriptEnabled,
    viewport: { width: 1180, height: 820 },
  });
  const stopReporting = reportPagesOnFailure(context);
  const bakedOrigin = new URL(bakedApiBaseUrl()).origin;
  if (bakedOrigin !== backendOrigin) {
    await context.route(
      (url) => url.origin === bakedOrigin,
      (route) => {
        const target = new URL(route.request().url());
        const backend = new URL(backendOrigin);
        target.host = backend.host;
        return route.continue({ url: target.toString() });
      },
    );
  }
  return {
    context,
    async close() {
      stopReporting();
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
