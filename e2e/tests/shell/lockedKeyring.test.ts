// The real web client in the real shell, started while the desktop's login keyring is
// locked (an autologin desktop unlocks it only when the member first types its password).
// The client never asks for an unlock: it says why nothing works, keeps the member signed in
// and reads the token again when asked to and when the window comes back; once the keyring
// is open, the member is fully signed in without a restart.
import { afterEach, describe, expect, it } from 'vitest';
import { waitUntil, type Home } from '../../support/shellDesktop.js';
import { localStorageOf, registerThroughUi, storedSecret, useWebClientSuite } from '../../support/shellWebClient.ts';
import { busName, clickMenu, trayQuit, type RunningShell } from '../../support/shellTray.js';
import { loggedBearer, loggedRequests } from '../../support/testBackend.ts';

const TOKEN_KEY = 'op.auth.token';
const CLAIM_KEY = 'op.auth.claimToken';
const ENDED = 'Your sign-in on this device has ended. Log in again to carry on.';
const CLAIM_LOCKED = "If your account has no email address yet, what secures it is kept in the desktop's keyring, which is locked. Unlock it, then try again.";
const NOTICE = "Your sign-in is kept in the desktop's keyring, which is locked. Unlock it, then try again.";
const HUB = 'Meet in real life';
const NOT_SYNCED = 'Your identity has not reached us yet.';
// The notice's button is there and no longer busy with the reading it started.
const RETRY_SETTLED = `[...document.querySelectorAll('button')].some((b) => b.getAttribute('aria-label') === 'Try again' && b.getAttribute('aria-busy') === 'false')`;

const suite = useWebClientSuite('keyring');

afterEach(async () => {
  // The next test starts with the keyring open, whatever this one left.
  await suite.desktop.unlockKeyring();
});

const requests = () => loggedRequests(suite.backend);

/**
 * Registers a member with the keyring open, quits, locks the keyring and starts again; gives
 * the new run, the member's token and the request log's length at that start.
 */
async function startLocked(nickname: string): Promise<{ home: Home; running: RunningShell; token: string; mark: number }> {
  const home = suite.desktop.home();
  const first = await suite.launch(home);
  await registerThroughUi(suite.page, nickname);
  await suite.page.waitForText(HUB);
  const token = await waitUntil(async () => (await storedSecret(suite.desktop, home, TOKEN_KEY)) ?? undefined, 'the token in the keyring');
  expect(await trayQuit(suite.desktop, first)).toEqual({ code: 0, signal: null });
  await suite.desktop.lockKeyring();
  const mark = (await requests()).length;
  const running = await suite.launch(home);
  await suite.page.waitForText(NOTICE);
  return { home, running, token, mark };
}

async function askedWithToken(token: string, mark: number, path = 'identities'): Promise<boolean> {
  return (await requests())
    .slice(mark)
    .some((r) => r.path === `/api/mobile/${path}` && r.headers.authorization === loggedBearer(token));
}

describe('a login keyring locked at start', () => {
  it('is said on the signed-in screens; "Try again" after the unlock signs in fully with the kept token', async () => {
    const { home, running, token, mark } = await startLocked('Locked Lee');
    const { page } = suite;
    // Still the member's hub, not the welcome or the log-in: nobody was signed out.
    expect(await page.evaluate('location.pathname')).toBe('/');
    expect(await page.text()).toContain(HUB);
    expect((await localStorageOf(page))['op.player.id']).toBeTruthy();
    // The notice stands over every signed-in screen, and alone: nothing else there guesses why.
    await page.press('Connections');
    await page.waitForPath('/connections');
    expect(await page.text()).toContain(NOTICE);
    expect(await page.text()).not.toContain(NOT_SYNCED);

    // Pressed while the keyring is still locked: the notice stays, and nothing prompts.
    await page.press('Try again');
    await waitUntil(() => page.evaluate(RETRY_SETTLED), 'the retry settled');
    expect(await page.text()).toContain(NOTICE);
    expect(running.shell.exit()).toBeNull();
    // Nothing was asked for with a token, nor was a new one asked for in its place.
    const meanwhile = (await requests()).slice(mark);
    expect(meanwhile.filter((r) => r.headers.authorization !== undefined)).toEqual([]);
    expect(meanwhile.some((r) => r.path === '/api/auth')).toBe(false);

    await suite.desktop.unlockKeyring();
    await page.press('Try again');
    await waitUntil(async () => !(await page.text()).includes(NOTICE), 'the notice gone');
    expect(await page.evaluate('location.pathname')).toBe('/connections');
    // The member's stores load with it as after any start: the lists too, not only what
    // follows the token by itself.
    for (const path of ['identities', 'status', 'connections', 'circles', 'notifications']) {
      await waitUntil(() => askedWithToken(token, mark, path), `/api/mobile/${path} asked for with the kept token`);
    }
    expect((await requests()).slice(mark).some((r) => r.path === '/api/auth')).toBe(false);
    // The token stayed where it was kept; the web view's storage never held it.
    expect(await storedSecret(suite.desktop, home, TOKEN_KEY)).toBe(token);
    expect(await localStorageOf(page)).not.toHaveProperty(TOKEN_KEY);
  });

  it('is read again when the window comes back from the tray', async () => {
    const { running, token, mark } = await startLocked('Tray Tam');
    await suite.desktop.unlockKeyring();
    await suite.desktop.requestClose(running.window);
    await suite.desktop.waitForMapState(running.window, 'IsUnMapped');
    await suite.controller.waitFor((e) => e.type === 'visibility' && e.state === 'hidden', 'the page turning hidden');
    const name = await busName(suite.desktop, running.shell.child.pid!);
    await clickMenu(suite.desktop, name, 'Open Orvantance Pellit');
    await suite.desktop.waitForMapState(running.window, 'IsViewable');

    await waitUntil(async () => !(await suite.page.text()).includes(NOTICE), 'the notice gone');
    await waitUntil(() => askedWithToken(token, mark), 'the identity list asked for with the kept token');
    expect(await suite.page.text()).toContain(HUB);
  });
});

describe('a sign-in the backend ended, at a start while the keyring is locked', () => {
  it('is said at once, and the claim token the keyring keeps offers the way back once it opens', async () => {
    const home = suite.desktop.home();
    const first = await suite.launch(home);
    await registerThroughUi(suite.page, 'Ended Eli');
    await suite.page.waitForText(HUB);
    const claimToken = await waitUntil(async () => (await storedSecret(suite.desktop, home, CLAIM_KEY)) ?? undefined, 'the claim token in the keyring');
    expect(await trayQuit(suite.desktop, first)).toEqual({ code: 0, signal: null });
    // A backend that knows no token of the member's: the next start's first call ends the sign-in.
    await suite.backend.control('POST', '/reset');
    const second = await suite.launch(home);
    await waitUntil(async () => ((await storedSecret(suite.desktop, home, TOKEN_KEY)) === null ? true : undefined), 'the refused token gone');
    expect(await trayQuit(suite.desktop, second)).toEqual({ code: 0, signal: null });

    await suite.desktop.lockKeyring();
    await suite.launch(home);
    await suite.page.waitForText(ENDED);
    expect(await suite.page.evaluate('location.pathname')).toBe('/onboarding/log-in');
    // The claim token waits in the keyring: the page says so, and reads it again once it opens.
    await suite.page.waitForText(CLAIM_LOCKED);
    expect(await suite.page.buttons()).not.toContain('Secure my account');
    await suite.desktop.unlockKeyring();
    await suite.page.press('Try again');
    await suite.page.waitForText('Secure my account');
    expect(await suite.page.text()).not.toContain(CLAIM_LOCKED);
    expect(await storedSecret(suite.desktop, home, CLAIM_KEY)).toBe(claimToken);
  });
});
