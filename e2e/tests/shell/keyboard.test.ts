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

describe('the keyboard in the window', () => {
  it('draws the focus ring in a sheet that Tab goes round, however it was opened', async () => {
    const { page, desktop } = suite;
    const running = await suite.launch(desktop.home());
    await registerThroughUi(page, 'Key Kai');
    await page.waitForText('Meet in real life');
    await page.press('Identity');
    await page.waitForPath('/identity');
    // A secured account shows its identities.
    await page.fill('Email', 'kai@example.com');
    await page.fill('Password', 'sturdy-pass-42');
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
      await key('Tab');
      seen.push(await focus());
    }
    expect(seen.every((f) => f.inSheet && f.ring)).toBe(true);
    expect(new Set(seen.map((f) => f.name)).size).toBeGreaterThan(1);
    // Closed from the keyboard, the ring comes back to where the sheet was opened from.
    await key('Escape');
    await expect.poll(async () => (await focus()).inSheet).toBe(false);
    expect(await focus()).toEqual({ name: codeButton, ring: true, inSheet: false });

    // Opened from the keyboard, the first stop inside shows at once.
    await key('Return');
    await expect.poll(async () => (await focus()).inSheet).toBe(true);
    expect((await focus()).ring).toBe(true);
  });
});
