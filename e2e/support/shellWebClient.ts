// The real web client inside the real shell: the test backend on the origin that
// the client was built with (nothing inside the shell can re-address it), and
// the few things a test does with the client's screens through the page driver
// (window.__e2e, from shell/tests/page/__e2e-driver.js).
import { createServer } from 'node:net';
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { bakedApiBaseUrl } from './browser.ts';
import type { ShellController } from './shellController.js';
import { BINARIES, IDENTIFIER, type BusKind, type Desktop, type Home } from './shellDesktop.js';
import { useShellSuite, type ShellSuite } from './shellSuite.ts';
import { startShell, type RunningShell } from './shellTray.js';
import { startTestBackend, type RunningBackend } from './testBackend.ts';

/** Starts the test backend on the client's built-in backend origin, which must be free. */
export async function startBakedBackend(): Promise<RunningBackend> {
  const origin = new URL(bakedApiBaseUrl());
  if (origin.protocol !== 'http:' || origin.hostname !== '127.0.0.1') {
    throw new Error(`the web client was built for ${origin.origin}; the shell tests need an http://127.0.0.1 backend origin`);
  }
  const port = Number(origin.port || 80);
  await new Promise<void>((resolve, reject) => {
    const probe = createServer();
    probe.once('error', (error: NodeJS.ErrnoException) =>
      reject(
        new Error(
          error.code === 'EADDRINUSE'
            ? `port ${port} on 127.0.0.1 is taken, but the web client in the shell can only talk to ${origin.origin}: stop what listens there`
            : `cannot listen on 127.0.0.1:${port}: ${error.message}`,
        ),
      ),
    );
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolve()));
  });
  return startTestBackend(port);
}

/** The page's driver: evaluates one helper call of window.__e2e in the current page. */
export function driver(controller: ShellController) {
  const call = <T>(name: string, ...args: unknown[]): Promise<T> =>
    controller.evaluate<T>(`window.__e2e.${name}(${args.map((a) => JSON.stringify(a)).join(', ')})`);
  return {
    text: () => call<string>('text'),
    buttons: () => call<string[]>('buttons'),
    waitForText: (text: string) => call<boolean>('waitForText', text),
    waitForPath: (path: string) => call<string>('waitForPath', path),
    fill: (label: string, value: string) => call<string>('fill', label, value),
    press: (name: string) => call<boolean>('press', name),
    evaluate: <T>(code: string) => controller.evaluate<T>(code),
  };
}

export type PageDriver = ReturnType<typeof driver>;

/** Registers a new member from the welcome screen, the way the browser onboarding test does. */
export async function registerThroughUi(page: PageDriver, nickname: string): Promise<void> {
  await page.waitForPath('/onboarding/welcome');
  await page.press("Let's go");
  await page.waitForPath('/onboarding/profile');
  await page.fill('Nickname', nickname);
  await page.press('Enter the Pellit');
}

/** The secret that the shell keeps for a key in the session's Secret Service, or null. */
export async function storedSecret(desktop: Desktop, home: Home, key: string): Promise<string | null> {
  // secret-tool exits 1 when nothing matches.
  return desktop.tool('secret-tool', ['lookup', 'target', `${key}.${IDENTIFIER}`], home).catch(() => null);
}

/** Everything in the web view's local storage, as the page sees it. */
export function localStorageOf(page: PageDriver): Promise<Record<string, string>> {
  return page.evaluate('Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]))');
}

export interface WebClientSuite extends ShellSuite {
  backend: RunningBackend;
  page: PageDriver;
  /** Launches the real web client in the shell and waits for its window and first page. */
  launch(home: Home, args?: string[]): Promise<RunningShell>;
}

/**
 * One desktop (with the given bus), page controller and test backend for a test file of the
 * real web client in the shell; the backend is reset and every shell ended between tests.
 * The fields are there once the file's tests run.
 */
export function useWebClientSuite(bus: BusKind): WebClientSuite {
  let backend: RunningBackend | undefined;
  beforeAll(async () => {
    backend = await startBakedBackend();
  });
  afterAll(() => backend?.stop());
  const shell = useShellSuite(bus);
  const suite: WebClientSuite = {
    get desktop() {
      return shell.desktop;
    },
    get controller() {
      return shell.controller;
    },
    get backend() {
      if (!backend) throw new Error('the test backend runs only inside tests');
      return backend;
    },
    get page() {
      return driver(shell.controller);
    },
    launch: (home: Home, args: string[] = []) => startShell(shell.desktop, shell.controller, home, args, BINARIES.webClient),
  };
  beforeEach(() => suite.backend.control('POST', '/reset'));
  return suite;
}
