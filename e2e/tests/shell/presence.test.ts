// Presence in the real shell, under Xvfb: the backend's map page loads in a frame of the
// window and is told who shares their location; and a desktop without any location service
// is said to be one, with nothing sent.
import { describe, expect, it } from 'vitest';
import { waitUntil } from '../../support/shellDesktop.js';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

async function as(token: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(`${suite.backend.origin}/api/mobile/${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  return res.json();
}

describe('presence in the shell', () => {
  it('frames the backend’s people map and tells it the shared location; no location service is said plainly', async () => {
    const { backend, controller, desktop, page } = suite;
    await suite.launch(desktop.home());
    await registerThroughUi(page, 'Shell Finder');
    await page.waitForText('Meet in real life');
    const playerId = await page.evaluate<string>('localStorage.getItem("op.player.id")');
    const bo = (await backend.control('POST', '/players', { nickname: 'Bo' })) as { playerId: string; token: string };
    const { id } = (await backend.control('POST', '/connections', {
      playerId: bo.playerId,
      otherPlayerId: playerId,
      identity: { id: 'bo-home', nickname: 'Bo' },
    })) as { id: string };
    await backend.control('POST', '/presence', { playerId: bo.playerId, latitude: 48.2, longitude: 16.37, accuracyMeters: 5 });
    await as(bo.token, 'POST', `connections/${id}/sharing`, { location: 'Precise' });

    // The hub row's name carries its caption too.
    await page.evaluate('[...document.querySelectorAll("button, a")].find((b) => b.textContent.startsWith("Meet in real life")).click()');
    await page.waitForPath('/nearby');
    await page.press('Sharing with you (1)');
    await page.waitForPath('/sharing');
    await page.waitForText('Exact');
    const messages = await waitUntil(async () => {
      const list = (await backend.control('GET', '/maps/messages')) as Array<{ page: string; data: string; origin: string }>;
      return list.length > 0 ? list : undefined;
    }, 'a message at the framed map page');
    const [first] = messages;
    expect(first?.page).toBe('people');
    expect(JSON.parse(first?.data ?? '{}')).toMatchObject({ type: 'op-people', state: { people: [{ lat: 48.2, lng: 16.37, acc: 5, area: null, name: 'Bo' }] } });
    expect(first?.origin).toBe(await page.evaluate<string>('location.origin'));

    await page.press('Back');
    await page.waitForPath('/nearby');
    await page.press('Findable nearby');
    await controller.evaluate('window.__e2e.waitForText("This computer has no location service, so your position cannot be read.", 40000)', undefined, 45_000);
    // No first position is coming, so none is said to be awaited.
    expect(await page.text()).not.toContain('Waiting for your first position.');
    const log = (await backend.control('GET', '/requests')) as Array<{ method: string; path: string }>;
    expect(log.filter((r) => r.method === 'POST' && r.path === '/api/mobile/presence')).toEqual([]);
  }, 120_000);
});
