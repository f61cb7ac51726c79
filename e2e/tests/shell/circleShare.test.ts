// Sharing a circle in the real window: the web view lets a page write the clipboard only
// while it handles the member's own press, so the link must be there before the press.
import { describe, expect, it } from 'vitest';
import { waitUntil } from '../../support/shellDesktop.js';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

const SHARE = 'Share a link to this circle';

describe('sharing a circle in the window', () => {
  it('copies the circle link with one click of the mouse', async () => {
    const { backend, controller, desktop, page } = suite;
    const running = await suite.launch(desktop.home());
    await registerThroughUi(page, 'Link Sharer');
    await page.waitForText('Meet in real life');
    const playerId = await page.evaluate<string>('localStorage.getItem("op.player.id")');
    const { id } = (await backend.control('POST', '/circles', { name: 'Night Owls', type: 'FriendGroup', visibility: 'Public', members: [{ playerId, role: 'Owner' }] })) as { id: string };

    // A new page life on the code screen of the circle, which the member's circles now hold.
    const since = controller.events.length;
    await page.evaluate(`window.__e2e.afterAnswer(() => location.assign('/barcode/show?circle=${id}'))`);
    await controller.waitForType('load', undefined, since);
    await page.waitForText('Code for Night Owls');
    // Ready once its link is there.
    const button = `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(SHARE)})`;
    await waitUntil(() => page.evaluate<boolean>(`(() => { const b = ${button}; return !!b && !b.disabled && b.getAttribute('aria-disabled') !== 'true'; })()`), 'the share button ready');
    const at = await page.evaluate<[number, number]>(
      `(() => { const b = ${button}; b.scrollIntoView({ block: 'center' }); const r = b.getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()`,
    );
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(at[0]), String(at[1]), 'click', '1']);

    await page.waitForText('Link copied. Paste it wherever you like.');
    const copied = await waitUntil(async () => {
      const text = await desktop.tool('xclip', ['-o', '-selection', 'clipboard']).catch(() => '');
      return /\/join\/[A-Za-z0-9_-]{20,64}$/.test(text.trim()) ? text.trim() : undefined;
    }, 'the link on the clipboard');
    const issued = ((await backend.control('GET', '/requests')) as Array<{ method: string; path: string }>).filter((r) => r.method === 'POST' && r.path === '/api/mobile/links');
    expect(issued).toHaveLength(1);
    expect(copied).toContain('/join/');
    expect(await page.text()).not.toContain('no way to share');
  }, 90_000);
});
