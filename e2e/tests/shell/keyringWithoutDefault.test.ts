// The real web client in the real shell with a Secret Service that refuses every
// write: a gnome-keyring without a default collection (no login keyring was ever
// made, and making one needs a password prompt). The sign-in must still be kept,
// and a start that finds the member without a token the backend takes must end
// signed out at the log-in, not half signed in.
import { describe, expect, it } from 'vitest';
import { waitUntil, type Home } from '../../support/shellDesktop.js';
import { localStorageOf, registerThroughUi, storedSecret, useWebClientSuite } from '../../support/shellWebClient.ts';
import { trayQuit, type RunningShell } from '../../support/shellTray.js';
import { loggedBearer, loggedRequests } from '../../support/testBackend.ts';

const TOKEN_KEY = 'op.auth.token';

const suite = useWebClientSuite('keyring-without-default');

const requests = () => loggedRequests(suite.backend);

/** Registers a new member and waits for the signed-in hub; the token the page keeps. */
async function registerMember(home: Home, nickname: string): Promise<{ running: RunningShell; token: string }> {
  const running = await suite.launch(home);
  await registerThroughUi(suite.page, nickname);
  await suite.page.waitForPath('/');
  await suite.page.waitForText('Meet in real life');
  const token = await waitUntil(async () => (await localStorageOf(suite.page))[TOKEN_KEY], 'the token in the web view storage');
  return { running, token };
}

describe('with a Secret Service that has no default collection', () => {
  it('refuses the write, as the shell reports it', async () => {
    await suite.launch(suite.desktop.home());
    const refusal = await suite.page.evaluate<string>(
      'window.__WEBVIEW_BRIDGE__.invoke("secure_set", { key: "probe", value: "v" }).then(() => "stored", (e) => String(e))',
    );
    expect(refusal).toMatch(/^Platform secure storage failure: /);
  });

  it('keeps the sign-in in the web view storage and starts fully signed in with it', async () => {
    const home = suite.desktop.home();
    const { running, token } = await registerMember(home, 'Keyless Kim');
    expect(await storedSecret(suite.desktop, home, TOKEN_KEY)).toBeNull();
    expect(await trayQuit(suite.desktop, running)).toEqual({ code: 0, signal: null });

    const mark = (await requests()).length;
    await suite.launch(home);
    await suite.page.waitForText('Meet in real life');
    expect(await suite.page.evaluate('location.pathname')).toBe('/');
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
    expect((await localStorageOf(suite.page))[TOKEN_KEY]).toBe(token);
  });

  it('ends signed out at the log-in when the start finds the member but no token the backend takes', async () => {
    const home = suite.desktop.home();
    const { running } = await registerMember(home, 'Lost Lou');
    // What an earlier build left behind when the store refused the write: the member, no token.
    await suite.page.evaluate(`localStorage.removeItem(${JSON.stringify(TOKEN_KEY)})`);
    expect(await trayQuit(suite.desktop, running)).toEqual({ code: 0, signal: null });

    await suite.launch(home);
    await suite.page.waitForPath('/onboarding/log-in');
    await suite.page.waitForText('Welcome back');
    const local = await localStorageOf(suite.page);
    for (const key of ['op.player.id', 'op.player.nickname', 'op.identities.v1', 'op.account.status', TOKEN_KEY]) {
      expect(local).not.toHaveProperty(key);
    }
    expect(await suite.page.text()).not.toContain('Lost Lou');
    // Sent there by a replace at the window's first entry: "Back" goes to the welcome screen
    // instead of doing nothing.
    await suite.page.press('Back');
    await suite.page.waitForPath('/onboarding/welcome');
  });
});
