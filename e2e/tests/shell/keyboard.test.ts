// The real web client in the real shell driven from the keyboard alone (keys sent to the
// window under Xvfb): what Tab reaches shows that it has the focus, inside the web engine
// that the member really uses.
import { describe, expect, it } from 'vitest';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

interface Focus {
  name: string;
  ring: boolean;
  inSheet: boolean;
}

const FOCUS = `(() => {
  const a = document.activeElement;
  return { name: (a.getAttribute('aria-label') || a.textContent || a.tagName).trim(), ring: a.matches(':focus-visible'), inSheet: !!a.closest('[role=dialog]') };
})()`;

/** A new member in the window, on the Identity tab with its email and password filled in. */
async function onIdentityTab(nickname: string, email: string) {
  const running = await suite.launch(suite.desktop.home());
  await registerThroughUi(suite.page, nickname);
  await suite.page.waitForText('Meet in real life');
  await suite.page.press('Identity');
  await suite.page.waitForPath('/identity');
  await suite.page.fill('Email', email);
  await suite.page.fill('Password', 'sturdy-pass-42');
  return running;
}

/**
 * Sends Tab to the window and waits until the page has handled it: the key reaches the page
 * by its own way, so a look right after sending it may still see the focus where it was.
 */
async function tab(key: (name: string) => Promise<string>): Promise<void> {
  await suite.page.evaluate('window.__focusBeforeTab = document.activeElement, true');
  await key('Tab');
  await expect.poll(() => suite.page.evaluate<boolean>('document.activeElement !== window.__focusBeforeTab')).toBe(true);
}

describe('the keyboard in the window', () => {
  it('draws the focus ring in a sheet that Tab goes round, however it was opened', async () => {
    const { page, desktop } = suite;
    const running = await onIdentityTab('Key Kai', 'kai@example.com');
    // A secured account shows its identities.
    await page.press('Save');
    await page.waitForText('Add identity');

    await desktop.tool('xdotool', ['windowfocus', '--sync', running.window]);
    const key = (name: string) => desktop.tool('xdotool', ['key', name]);
    const focus = () => page.evaluate<Focus>(FOCUS);
    const codeButton = 'Show a code for Key Kai';

    // Opened with the mouse, then gone round with Tab: every stop is drawn as keyboard focus.
    const at = await page.evaluate<[number, number]>(
      `(() => { const r = document.querySelector('[aria-label="${codeButton}"]').getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()`,
    );
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(at[0]), String(at[1]), 'click', '1']);
    await expect.poll(async () => (await focus()).inSheet).toBe(true);
    const seen: Focus[] = [];
    for (let i = 0; i < 3; i += 1) {
      await tab(key);
      seen.push(await focus());
    }
    expect(seen.every((f) => f.inSheet && f.ring)).toBe(true);
    expect(new Set(seen.map((f) => f.name)).size).toBeGreaterThan(1);
    // Closed from the keyboard, the ring comes back to where the sheet was opened from.
    await key('Escape');
    await expect.poll(focus).toEqual({ name: codeButton, ring: true, inSheet: false });

    // Opened from the keyboard, the first stop inside shows at once.
    await key('Return');
    await expect.poll(async () => (await focus()).inSheet).toBe(true);
    expect((await focus()).ring).toBe(true);
  });

  it('keeps the focus ring on a button while its action is busy, so the next Enter acts again', async () => {
    const { page, desktop, backend } = suite;
    const running = await onIdentityTab('Key Kim', 'kim@example.com');
    // The first save is slow and fails, so the member tries again from where the focus is.
    await backend.control('POST', '/canned', { method: 'POST', path: '/api/mobile/claim', status: 503, delay: 1500, times: 1, body: { error: 'busy' } });

    await desktop.tool('xdotool', ['windowfocus', '--sync', running.window]);
    const key = (name: string) => desktop.tool('xdotool', ['key', name]);
    const focus = () => page.evaluate<Focus & { busy: string | null }>(`(() => ({ ...${FOCUS}, busy: document.activeElement.getAttribute('aria-busy') }))()`);
    await page.evaluate(`document.querySelector('input[type=password]').focus()`);
    for (let i = 0; i < 4 && (await focus()).name !== 'Save'; i += 1) await tab(key);
    expect(await focus()).toMatchObject({ name: 'Save', ring: true, busy: 'false' });

    await key('Return');
    await expect.poll(async () => (await focus()).busy).toBe('true');
    expect(await focus()).toMatchObject({ name: 'Save', ring: true });
    await expect.poll(async () => (await focus()).busy, { timeout: 8000 }).toBe('false');
    expect(await page.evaluate<boolean>(`!!document.querySelector('[data-testid=setup-card] [role=alert]')`)).toBe(true);
    expect(await focus()).toMatchObject({ name: 'Save', ring: true });

    await key('Return');
    await page.waitForText('Add identity');
  });

  it('goes through a group of chips with the arrow keys, the chosen one filled and the focus ring on it', async () => {
    const { page, desktop, controller } = suite;
    const running = await suite.launch(desktop.home());
    await registerThroughUi(page, 'Key Kit');
    await page.waitForText('Meet in real life');
    const since = controller.events.length;
    await page.evaluate(`setTimeout(() => location.assign('/circle/create'), 300)`);
    await controller.waitForType('load', undefined, since);
    await page.waitForText('A new circle');

    await desktop.tool('xdotool', ['windowfocus', '--sync', running.window]);
    const key = (name: string) => desktop.tool('xdotool', ['key', name]);
    const focus = () =>
      page.evaluate<Focus & { checked: string | null; fill: string }>(
        `(() => ({ ...${FOCUS}, checked: document.activeElement.getAttribute('aria-checked'), fill: getComputedStyle(document.activeElement).backgroundColor }))()`,
      );
    await page.evaluate(`document.querySelector('input').focus()`);
    await key('Tab');
    expect(await focus()).toMatchObject({ name: 'Family', ring: true, checked: 'false', fill: 'rgba(255, 255, 255, 0.03)' });
    await key('Right');
    await key('Right');
    await expect.poll(async () => (await focus()).name).toBe('Community');
    expect(await focus()).toMatchObject({ ring: true, checked: 'true', fill: 'rgb(240, 160, 32)' });
    await key('Left');
    await expect.poll(async () => (await focus()).name).toBe('Friends');
    expect(await focus()).toMatchObject({ ring: true, checked: 'true' });
    expect(await page.evaluate<string[]>(`[...document.querySelectorAll('[role=radio][aria-checked=true]')].map((r) => r.textContent)`)).toEqual(['Friends', 'Me', 'Invite only']);
  });
});
