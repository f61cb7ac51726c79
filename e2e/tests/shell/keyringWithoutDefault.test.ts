// The real web client in the real shell with a Secret Service that refuses every
// write: a gnome-keyring without a default collection (no login keyring was ever
// made, and making one needs a password prompt). The sign-in must still be kept,
// and a start that finds the member without a token the backend takes must end
// signed out at the log-in, not half signed in.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ShellController } from '../../support/shellController.js';
import { BINARIES, Desktop, waitUntil, type Home } from '../../support/shellDesktop.js';
import {
  driver,
  localStorageOf,
  registerThroughUi,
  startBakedBackend,
  storedSecret,
  type PageDriver,
} from '../../support/shellWebClient.ts';
import { startShell, trayQuit, type RunningShell } from '../../support/shellTray.js';
import { loggedBearer, type RunningBackend } from '../../support/testBackend.ts';

const TOKEN_KEY = 'op.auth.token';

let desktop: Desktop;
let controller: ShellController;
let backend: RunningBackend;
let page: PageDriver;

beforeAll(async () => {
  backend = await startBakedBackend();
  desktop = await Desktop.start('keyring-without-default');
  controller = await ShellController.start();
  page = driver(controller);
});

afterAll(async () => {
  await controller?.close();
  await desktop?.stop();
  await backend?.stop();
});

beforeEach(() => backend.control('POST', '/reset'));

afterEach(async () => {
  await desktop.endShells();
  controller.reset();
});

function launchWebClient(home: Home): Promise<RunningShell> {
  return startShell(desktop, controller, home, [], BINARIES.webClient);
}

interface Logged {
  method: string;
  path: string;
  headers: Record<string, string | undefined>;
}

async function requests(): Promise<Logged[]> {
  return (await backend.control('GET', '/requests')) as Logged[];
}

/** Registers a new member and waits for the signed-in hub; the token the page keeps. */
async function registerMember(home: Home, nickname: string): Promise<{ running: RunningShell; token: string }> {
  const running = await launchWebClient(home);
  await registerThroughUi(page, nickname);
  await page.waitForPath('/');
  await page.waitForText('Meet in real life');
  const token = await waitUntil(async () => (await localStorageOf(page))[TOKEN_KEY], 'the token in the web view storage');
  return { running, token };
}

describe('with a Secret Service that has no default collection', () => {
  it('refuses the write, as the shell reports it', async () => {
    await launchWebClient(desktop.home());
    const refusal = await page.evaluate<string>(
      'window.__WEBVIEW_BRIDGE__.invoke("secure_set", { key: "probe", value: "v" }).then(() => "stored", (e) => String(e))',
    );
    expect(refusal).toMatch(/^Platform secure storage failure: /);
  });

  it('keeps the sign-in in the web view storage and starts fully signed in with it', async () => {
    const home = desktop.home();
    const { running, token } = await registerMember(home, 'Keyless Kim');
    expect(await storedSecret(desktop, home, TOKEN_KEY)).toBeNull();
    expect(await trayQuit(desktop, running)).toEqual({ code: 0, signal: null });

    const mark = (await requests()).length;
    await launchWebClient(home);
    await page.waitForText('Meet in real life');
    expect(await page.evaluate('location.pathname')).toBe('/');
    // Signed in with the kept token: the identity list is asked for with it, and nothing
    // had to be renewed.
    await waitUntil(
      async () =>
        (await requests())
          .slice(mark)
          .some((r) => r.path === '/api/mobile/identities' && r.headers.authorization === loggedBearer(token)),
      'the identity list asked for with the kept token',
    );
    expect((await requests()).slice(mark).some((r) => r.path === '/api/auth')).toBe(false);
    expect((await localStorageOf(page))[TOKEN_KEY]).toBe(token);
  });

  it('ends signed out at the log-in when the start finds the member but no token the backend takes', async () => {
    const home = desktop.home();
    const { running } = await registerMember(home, 'Lost Lou');
    // What an earlier build left behind when the store refused the write: the member, no token.
    await page.evaluate(`localStorage.removeItem(${JSON.stringify(TOKEN_KEY)})`);
    expect(await trayQuit(desktop, running)).toEqual({ code: 0, signal: null });

    await launchWebClient(home);
    await page.waitForPath('/onboarding/log-in');
    await page.waitForText('Welcome back');
    const local = await localStorageOf(page);
    for (const key of ['op.player.id', 'op.player.nickname', 'op.identities.v1', 'op.account.status', TOKEN_KEY]) {
      expect(local).not.toHaveProperty(key);
    }
    expect(await page.text()).not.toContain('Lost Lou');
    // Sent there by a replace at the window's first entry: "Back" goes to the welcome screen
    // instead of doing nothing.
    await page.press('Back');
    await page.waitForPath('/onboarding/welcome');
  });
});
