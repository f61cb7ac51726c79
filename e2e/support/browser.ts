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
 * Chromium's own host mapping: connections to the baked-in backend's host and port go to the
 * test backend's, below anything a page or a test does (a route can miss a request, say one a
 * closing page still sends, and that one would reach whatever listens on the baked origin,
 * such as the test backend of a shell suite that another checkout runs). The page still sees
 * its configured origin, and the backend's CORS answers follow the page.
 */
export function backendMappingArgs(bakedOrigin: string, backendOrigin: string): string[] {
  const baked = new URL(bakedOrigin);
  const backend = new URL(backendOrigin);
  if (baked.origin === backend.origin) return [];
  const hostPort = (url: URL) => `${url.hostname}:${url.port || (url.protocol === 'https:' ? '443' : '80')}`;
  return [`--host-resolver-rules=MAP ${hostPort(baked)} ${hostPort(backend)}`];
}

/**
 * A fresh Chromium profile per browser, so stored sessions never leak between tests.
 *
 * The export has API_BASE_URL baked in (the same env setting is read here to know it).
 * Rather than rebuilding per run, connections to that origin go to the test backend's
 * free port (`backendMappingArgs`), so a suite never collides with a backend already on 8787.
 */
export async function openBrowser({ backendOrigin, javaScriptEnabled = true, args = [] }: BrowserOptions): Promise<TestBrowser> {
  const profile = mkdtempSync(join(tmpdir(), 'op-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    args: [...CHROMIUM_ARGS, ...backendMappingArgs(bakedApiBaseUrl(), backendOrigin), ...args],
    javaScriptEnabled,
    viewport: { width: 1180, height: 820 },
  });
  const stopReporting = reportPagesOnFailure(context);
  return {
    context,
    async close() {
      stopReporting();
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
