// The real web client in the real shell (op-shell-web-e2e: the exported client
// with the page driver loaded first on every page), under Xvfb with a private
// session bus and gnome-keyring, against the test backend on the client's
// built-in backend origin: the welcome screen, signing up with the token kept in
// the secret store, starting signed in (and signed out once the backend refuses the
// token), and invitation links of the scheme.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { PageEvent } from '../../support/shellController.js';
import { BINARIES, REPO_ROOT, waitUntil } from '../../support/shellDesktop.js';
import { localStorageOf, registerThroughUi, storedSecret, useWebClientSuite } from '../../support/shellWebClient.ts';
import { trayQuit } from '../../support/shellTray.js';
import { DEFAULT_PINNED_BARCODE_KEYS } from '../../../web/codes/pinnedKeys.ts';

const TOKEN_KEYS = ['op.auth.token', 'op.auth.claimToken'];
const SCREENSHOTS = join(REPO_ROOT, 'build', 'screenshots');

const suite = useWebClientSuite('keyring');

/** The paths the page's router went through, from the page's first script on. */
function pathsSeen(pageId: string): string[] {
  return suite.controller.events
    .filter((e) => e.page === pageId && (e.type === 'script' || e.type === 'location'))
    .map((e) => String(e.path));
}

/** A member of the backend who hands out an invitation link to connect with one identity. */
async function issuedInvitation(nickname: string): Promise<string> {
  const inviter = (await suite.backend.control('POST', '/players', { nickname })) as { playerId: string };
  const { token } = (await suite.backend.control('POST', '/links', {
    playerId: inviter.playerId,
    target: 'identity',
    identityId: `id-${nickname.toLowerCase()}`,
  })) as { token: string };
  return token;
}

/** The backend accepts the token as a member's bearer token. */
async function backendAccepts(token: string): Promise<boolean> {
  const res = await fetch(`${suite.backend.origin}/api/mobile/status`, { headers: { Authorization: `Bearer ${token}` } });
  return res.ok;
}

describe('the web client in the shell', () => {
  it('opens on the welcome screen', async () => {
    const running = await suite.launch(suite.desktop.home());
    const script = suite.controller.eventsOf('script').find((e) => e.page === running.page);
    expect(script).toMatchObject({ bridge: 'object' });
    expect(script?.href).toMatch(/^app:\/\/localhost\//);

    await suite.page.waitForPath('/onboarding/welcome');
    await suite.page.waitForText('Find your people.');
    expect(await suite.page.evaluate('!!document.querySelector(\'[data-testid="welcome-screen"]\')')).toBe(true);
    expect(await suite.page.buttons()).toContain("Let's go");
    // The stored font family, served from the shell's asset table (a failed load rejects).
    expect(await suite.page.evaluate('document.fonts.load(\'16px "Poppins-Regular"\').then((faces) => faces.length)')).toBeGreaterThan(0);

    // Give the entrance animation time to settle, then photograph the window.
    await new Promise((resolve) => setTimeout(resolve, 1_500));
    mkdirSync(SCREENSHOTS, { recursive: true });
    const shot = join(SCREENSHOTS, 'shell-welcome.png');
    await suite.desktop.tool('import', ['-window', running.window, shot]);
    // The client's void background, not a blank or white web view.
    const { width, height } = await suite.desktop.size(running.window);
    expect(await suite.desktop.pixel(running.window, 5, height - 5)).toBe('8,4,16');
    expect(width).toBeGreaterThan(300);
  });

  it('keeps the token of a new member in the secret store, starts signed in with it, and at the log-in once the backend no longer takes it', async () => {
    const home = suite.desktop.home();
    const first = await suite.launch(home);
    await registerThroughUi(suite.page, 'Shell Star');
    await suite.page.waitForPath('/');
    await suite.page.waitForText('Meet in real life');

    const token = await waitUntil(
      async () => (await storedSecret(suite.desktop, home, 'op.auth.token')) ?? undefined,
      'the token in the secret store',
    );
    expect(await backendAccepts(token)).toBe(true);
    // The page reads it back through the shell, and the web view's storage never holds it.
    expect(await suite.page.evaluate('window.__WEBVIEW_BRIDGE__.invoke("secure_get", { key: "op.auth.token" })')).toBe(token);
    const local = await localStorageOf(suite.page);
    expect(local['op.player.id']).toBeTruthy();
    for (const key of TOKEN_KEYS) expect(local).not.toHaveProperty(key);
    expect(Object.values(local).some((value) => value.includes(token))).toBe(false);

    expect(await trayQuit(suite.desktop, first)).toEqual({ code: 0, signal: null });

    const again = await suite.launch(home);
    await suite.page.waitForText('Meet in real life');
    expect(await suite.page.evaluate('location.pathname')).toBe('/');
    // Opened as /index.html, which the client takes for its start route, and nowhere else.
    expect(pathsSeen(again.page)).toEqual(['/index.html', '/']);
    expect(await suite.page.text()).not.toContain('Find your people.');
    expect(await storedSecret(suite.desktop, home, 'op.auth.token')).toBe(token);
    const registrations = ((await suite.backend.control('GET', '/requests')) as Array<{ method: string; path: string }>).filter(
      (r) => r.method === 'POST' && r.path === '/api/mobile/register',
    );
    expect(registrations).toHaveLength(1);

    // Quit, and the next start meets a fresh backend that knows no token of the member's: the
    // log-in says the sign-in has ended and offers the claim token, which the secret store keeps.
    const claimToken = await storedSecret(suite.desktop, home, 'op.auth.claimToken');
    expect(claimToken).toBeTruthy();
    expect(await trayQuit(suite.desktop, again)).toEqual({ code: 0, signal: null });
    await suite.backend.control('POST', '/reset');
    const loads = suite.controller.eventsOf('load').length;
    await suite.launch(home);
    // The refusal signs the member out with the steps of a log-out, and the page starts afresh.
    await waitUntil(() => suite.controller.eventsOf('load').length >= loads + 2, 'the page started afresh after the refusal');
    await suite.page.waitForPath('/onboarding/log-in');
    await suite.page.waitForText('Your sign-in on this device has ended. Log in again to carry on.');
    // The card that secures the account with the kept claim token, once the secret store has read it.
    await suite.page.waitForText('Secure my account');
    expect(await suite.page.buttons()).toContain('Secure my account');
    expect(await suite.page.text()).not.toContain('Sign in to continue.');
    await waitUntil(async () => ((await storedSecret(suite.desktop, home, 'op.auth.token')) === null ? true : undefined), 'the refused token gone');
    expect(await storedSecret(suite.desktop, home, 'op.auth.claimToken')).toBe(claimToken);
  });
});

describe('invitation links of the scheme', () => {
  /** The invitation screen for this token, once the router is there. */
  async function expectInvitation(token: string, inviter = 'Mira'): Promise<void> {
    await suite.page.waitForPath(`/join/${token}`);
    await suite.page.waitForText(`${inviter} invited you to connect.`);
    expect(await suite.page.evaluate('location.pathname')).toBe(`/join/${token}`);
    expect(await suite.page.buttons()).toEqual(expect.arrayContaining(['Connect', 'Not now']));
  }

  function linkEvents(link: string): PageEvent[] {
    return suite.controller.eventsOf('deep-link').filter((e) => e.detail === link);
  }

  it('opens the invitation when a second launch hands a link to the signed-in client', async () => {
    const token = await issuedInvitation('Mira');
    const link = `orvantancepellit://join/${token}`;
    const home = suite.desktop.home();
    const running = await suite.launch(home);
    await registerThroughUi(suite.page, 'Link Taker');
    await suite.page.waitForText('Meet in real life');

    const second = suite.desktop.launch(BINARIES.webClient, [link], home);
    expect(await second.exited).toEqual({ code: 0, signal: null });
    expect(second.stderr()).toBe('');
    await suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === link, 'the handed-over link');
    await expectInvitation(token);
    // One page all along: the link moved the router, it did not reload the client.
    expect(linkEvents(link).map((e) => e.page)).toEqual([running.page]);
    expect(suite.controller.eventsOf('script').filter((e) => e.page !== running.page)).toEqual([]);

    // A newer link while that invitation (a screen outside the tabs) is shown opens at once.
    const newer = await issuedInvitation('Noor');
    const third = suite.desktop.launch(BINARIES.webClient, [`orvantancepellit://join/${newer}`], home);
    expect(await third.exited).toEqual({ code: 0, signal: null });
    await expectInvitation(newer, 'Noor');
    expect(await suite.page.evaluate('localStorage.getItem("op.link.pending")')).toBeNull();

    // Let go (back to the invitation before it), then clicked once more: the member asks
    // for the same invitation again.
    await suite.page.press('Not now');
    await expectInvitation(token);
    const again = suite.desktop.launch(BINARIES.webClient, [`orvantancepellit://join/${newer}`], home);
    expect(await again.exited).toEqual({ code: 0, signal: null });
    await expectInvitation(newer, 'Noor');
  });

  it('keeps a link given to the first launch through sign-up and then opens the invitation', async () => {
    const token = await issuedInvitation('Mira');
    const link = `orvantancepellit://join/${token}`;
    const running = await suite.launch(suite.desktop.home(), [link]);
    await suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === link, 'the link of the first launch');
    await suite.page.waitForPath('/onboarding/welcome');
    expect(await suite.page.evaluate('localStorage.getItem("op.link.pending")')).toBe(token);

    await registerThroughUi(suite.page, 'Late Joiner');
    await expectInvitation(token);
    expect(pathsSeen(running.page)).toContain('/');
    expect(pathsSeen(running.page).at(-1)).toBe(`/join/${token}`);
  });
});

describe('signed codes in the window', () => {
  it('draws the member’s code and checks signed codes with the web view’s own Web Crypto', async () => {
    const running = await suite.launch(suite.desktop.home());
    await registerThroughUi(suite.page, 'Code Keeper');
    await suite.page.waitForText('Meet in real life');

    // Once the driver's answer has left the page: the page unloads.
    await suite.page.evaluate("window.__e2e.afterAnswer(() => location.assign('/barcode/show'))");
    await suite.controller.waitFor((e) => e.type === 'script' && e.page !== running.page && e.path === '/barcode/show', 'the code screen');
    await suite.page.waitForText('Anyone who scans this can connect with you, even offline.');
    await waitUntil(() => suite.page.evaluate<boolean>('!!document.querySelector(\'[data-testid="qr-code"] path\')'), 'the drawn code');

    // What verification on the device rests on: a raw P-256 key and a 64-byte r||s signature
    // over the payload's characters, checked by the engine itself.
    const mira = (await suite.backend.control('POST', '/players', { nickname: 'Mira' })) as { playerId: string };
    const { payload } = (await suite.backend.control('POST', '/barcodes', { playerId: mira.playerId })) as { payload: string };
    const [, encoded = '', signature = ''] = payload.split('.');
    const check = (signed: string) => `(async () => {
      const hex = ${JSON.stringify(DEFAULT_PINNED_BARCODE_KEYS[0]?.publicKey)};
      const key = await crypto.subtle.importKey('raw', new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16))),
        { name: 'ECDSA', namedCurve: 'P-256' }, false, ['verify']);
      const b64 = ${JSON.stringify(signature)}.replace(/-/g, '+').replace(/_/g, '/');
      const sig = Uint8Array.from(atob(b64 + '='.repeat((4 - (b64.length % 4)) % 4)), (c) => c.charCodeAt(0));
      return crypto.subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, sig, new TextEncoder().encode(${JSON.stringify(signed)}));
    })()`;
    expect(await suite.page.evaluate(check(encoded))).toBe(true);
    expect(await suite.page.evaluate(check(`${encoded}x`))).toBe(false);
  });
});
