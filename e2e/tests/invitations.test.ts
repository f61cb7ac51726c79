import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

interface Player {
  playerId: string;
  token: string;
}

const RESOLVE = '**/api/mobile/links/resolve/**';

async function register(page: Page, nickname: string): Promise<void> {
  await page.getByRole('button', { name: "Let's go" }).click();
  await waitForPath(page, '/onboarding/profile');
  await page.getByLabel('Nickname').fill(nickname);
  await page.getByRole('button', { name: 'Enter the Pellit' }).click();
}

function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => window.localStorage.getItem(k), key);
}

/** The ids in the client's member cache `op.<name>`, as the store wrote it for that player. */
async function cachedIds(page: Page, name: 'connections' | 'circles', playerId: string): Promise<string[]> {
  const text = await stored(page, `op.${name}`);
  const cache = text === null ? null : (JSON.parse(text) as { playerId?: string; items?: Array<{ id?: string }> });
  return cache?.playerId === playerId ? (cache.items ?? []).map((item) => item.id ?? '') : [];
}

/** A backend call as a member, straight from the test. */
async function asMember<T>(token: string, path: string): Promise<T> {
  const res = await fetch(`${harness.backend.origin}${path}`, { headers: { Authorization: `Bearer ${token}` } });
  expect(res.status).toBe(200);
  return (await res.json()) as T;
}

describe('invitation links in the browser', () => {
  it('takes a visitor from an identity link through sign-up to a connection made as the chosen identity', async () => {
    const inviter = (await harness.backend.control('POST', '/players', { nickname: 'Mira' })) as Player;
    const { token } = (await harness.backend.control('POST', '/links', {
      playerId: inviter.playerId,
      target: 'identity',
      identityId: 'id-mira',
    })) as { token: string };

    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/join/${token}`);
    await page.getByText('Mira invited you to connect.').waitFor();
    await page.getByRole('button', { name: 'Continue here' }).click();
    await waitForPath(page, '/onboarding/welcome');
    expect(await stored(page, 'op.link.pending')).toBe(token);

    await register(page, 'Guest Star');
    // The tabs take the kept invitation up as soon as the member is in.
    await waitForPath(page, `/join/${token}`);
    await page.getByText('Accept as').waitFor();

    // A second identity arrives from the backend; the invitation is still kept after a reload.
    const guestId = (await stored(page, 'op.player.id')) ?? '';
    const identities = (await harness.backend.control('PUT', `/players/${guestId}/identities`, [
      { nickname: 'Guest Star', isDefault: true },
      { nickname: 'Work Me' },
    ])) as Array<{ id: string; nickname: string }>;
    await page.reload();
    await waitForPath(page, `/join/${token}`);
    await page.getByRole('button', { name: 'Work Me' }).click();
    await page.getByRole('button', { name: 'Work Me', pressed: true }).waitFor();
    await page.getByRole('button', { name: 'Connect' }).click();
    await page.getByText('Connected with Mira').waitFor();
    expect(await stored(page, 'op.link.pending')).toBeNull();

    const work = identities.find((i) => i.nickname === 'Work Me');
    const { items } = await asMember<{ items: Array<{ id: string; [field: string]: unknown }> }>(inviter.token, '/api/mobile/connections');
    expect(items).toHaveLength(1);
    expect(JSON.stringify(items[0])).toContain(work?.id ?? 'missing');
    // The client's own connections store has taken the new connection up too.
    await expect.poll(() => cachedIds(page, 'connections', guestId), { timeout: 5_000 }).toContain(items[0]?.id);

    await page.getByRole('button', { name: 'Open the connection' }).click();
    await waitForPath(page, `/connection/${items[0]?.id}`);
    expect(errors).toEqual([]);
  });

  it('keeps a circle invitation through a spell offline and joins once the backend answers again', async () => {
    const organiser = (await harness.backend.control('POST', '/players', { nickname: 'Organiser' })) as Player;
    await harness.backend.control('POST', '/circles', {
      id: 'circle-rowers',
      name: 'Rowers',
      type: 'Community',
      members: [{ playerId: organiser.playerId, role: 'Owner' }],
    });
    const { token } = (await harness.backend.control('POST', '/links', {
      playerId: organiser.playerId,
      target: 'circle',
      identityId: 'id-organiser',
      circleId: 'circle-rowers',
      circleName: 'Rowers',
      circleType: 'Community',
      circleMemberCount: 1,
    })) as { token: string };

    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/join/${token}`);
    await page.getByText('Rowers').first().waitFor();
    await page.getByRole('button', { name: 'Continue here' }).click();
    await waitForPath(page, '/onboarding/welcome');

    // The connection drops just as the new member reaches the tabs.
    await page.route(RESOLVE, (route) => route.abort('internetdisconnected'));
    await register(page, 'Oarsman');
    await waitForPath(page, `/join/${token}`);
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();
    expect(await page.getByText('That link is not valid any more').count()).toBe(0);
    await page.getByRole('button', { name: 'Try again' }).click();
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();
    await page.getByRole('button', { name: 'Close' }).click();
    await waitForPath(page, '/');
    expect(await stored(page, 'op.link.pending')).toBe(token);

    // The next start, still offline, offers the kept invitation with the error again.
    await page.reload();
    await waitForPath(page, `/join/${token}`);
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();

    // Back online, "Try again" on the same screen brings the invitation, without a reload.
    await page.evaluate(() => ((window as unknown as { __samePage: boolean }).__samePage = true));
    await page.unroute(RESOLVE);
    await page.getByRole('button', { name: 'Try again' }).click();
    await page.getByText('Rowers').first().waitFor();
    await page.getByRole('button', { name: 'Join' }).click();
    await page.getByText('You are in Rowers').waitFor();
    expect(await page.evaluate(() => (window as unknown as { __samePage?: boolean }).__samePage)).toBe(true);

    const guestToken = (await stored(page, 'op.auth.token')) ?? '';
    const guestId = (await stored(page, 'op.player.id')) ?? '';
    const { items } = await asMember<{ items: Array<{ id: string }> }>(guestToken, '/api/mobile/circles');
    expect(items.map((c) => c.id)).toEqual(['circle-rowers']);
    await expect.poll(() => cachedIds(page, 'circles', guestId), { timeout: 5_000 }).toContain('circle-rowers');
    await page.getByRole('button', { name: 'Open the circle' }).click();
    await waitForPath(page, '/circle/circle-rowers');
    expect(errors).toEqual([]);
  });
});
