import { fileURLToPath } from 'node:url';
import { beforeEach } from 'vitest';
import { useFileResource } from '../../web/test/fileResource.ts';
import { openBrowser, type BrowserOptions, type TestBrowser } from './browser.ts';
import { serveExport } from './staticShellServer.ts';
import { startTestBackend, type RunningBackend } from './testBackend.ts';

const EXPORT_DIR = fileURLToPath(new URL('../../web-build/', import.meta.url));

export interface Harness {
  /** Origin serving web-build/ with the shell's path rules. */
  pageOrigin: string;
  backend: RunningBackend;
  openBrowser(options?: Omit<BrowserOptions, 'backendOrigin'>): Promise<TestBrowser>;
  stop(): Promise<void>;
}

/** Serves the built client (or another export of it) and starts the test backend, each on a free port. */
export async function startHarness(exportDir: string = EXPORT_DIR): Promise<Harness> {
  const pages = await serveExport(exportDir);
  const backend = await startTestBackend().catch(async (error: unknown) => {
    await pages.close();
    throw error;
  });
  const browsers = new Set<TestBrowser>();
  return {
    pageOrigin: pages.origin,
    backend,
    async openBrowser(options = {}) {
      const browser = await openBrowser({ ...options, backendOrigin: backend.origin });
      browsers.add(browser);
      return browser;
    },
    async stop() {
      await Promise.all([...browsers].map((b) => b.close()));
      await Promise.all([pages.close(), backend.stop()]);
    },
  };
}

/**
 * One harness for the test file: started before its tests and stopped after them, with the
 * backend reset before every test unless `resetEachTest` is false (the file's tests build on
 * each other's data). The handle is usable inside tests and in the file's later hooks.
 */
export function useHarness({ resetEachTest = true }: { resetEachTest?: boolean } = {}): Harness {
  const current = useFileResource('the harness', () => startHarness(), (running) => running.stop());
  if (resetEachTest) beforeEach(() => current().backend.control('POST', '/reset'));
  return {
    get pageOrigin() {
      return current().pageOrigin;
    },
    get backend() {
      return current().backend;
    },
    openBrowser: (options) => current().openBrowser(options),
    stop: () => current().stop(),
  };
}
