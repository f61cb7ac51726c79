// Introductions in Chromium: an organizer runs a round in a circle, and the two members it
// introduces answer on their own devices until they have met.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { startSignedIn, waitForPath, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness({ resetEachTest: false });

async function member(nickname: string, identityId: string): Promise<StoredMember> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  await harness.backend.control('PUT', `/players/${player.playerId}/identities`, [{ id: identityId, nickname, isDefault: true }]);
  return player;
}

async function api<T>(who: StoredMember, method: string, path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${harness.backend.origin}/api/mobile/${path}`, {
    method,
    headers: { Authorization: `Bearer ${who.token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  expect(res.status).toBeLessThan(300);
  return (res.status === 204 ? undefined : await res.json()) as T;
}

/** A page of the member's own browser, signed in, collecting the page's uncaught errors. */
async function deviceOf(who: StoredMember, path: string): Promise<{ page: Page; errors: string[] }> {
  const browser = await harness.openBrowser();
  const page = await browser.context.newPage();
  page.setDefaultTimeout(12_000);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await startSignedIn(page, who);
  await page.goto(`${harness.pageOrigin}${path}`);
  return { page, errors };
}

describe('introductions in the browser', () => {
  it('introduces two members of a circle, who say yes on their own devices and meet', async () => {
    const olga = await member('Olga', 'olga-home');
    const ana = await member('Ana', 'ana-home');
    const ben = await member('Ben', 'ben-home');
    const identity = (who: StoredMember, id: string) => ({ playerId: who.playerId, identity: { id, nickname: who.nickname } });
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Book club',
      type: 'Community',
      members: [{ ...identity(olga, 'olga-home'), role: 'Owner' }, identity(ana, 'ana-home'), identity(ben, 'ben-home')],
    })) as { id: string };
    for (const who of [ana, ben]) await api(who, 'POST', `circles/${circleId}/introductions/opt-in`, { optIn: true });

    // The organizer sets a plan and starts a round at once.
    await api(olga, 'PUT', `circles/${circleId}/introductions`, { identityId: 'olga-home', everyDays: 14, channel: 'RealLife' });
    const round = await api<{ currentRound: { pairingCount: number } }>(olga, 'POST', `circles/${circleId}/introductions/run-now`);
    expect(round.currentRound.pairingCount).toBe(1);
    const { mine } = await api<{ mine: { id: string } }>(ana, 'GET', `circles/${circleId}/introductions`);

    const anas = await deviceOf(ana, '/circles');
    await anas.page.getByRole('heading', { name: 'Communities' }).waitFor();
    await anas.page.getByText('Book club').waitFor();
    await anas.page.goto(`${harness.pageOrigin}/introduction/${mine.id}`);
    await anas.page.getByRole('heading', { name: 'Meet Ben' }).waitFor();
    await anas.page.getByText('Introduced by Book club').waitFor();
    await anas.page.getByText(/^Suggested: In real life · Answer by /).waitFor();
    await anas.page.getByRole('button', { name: "I'm in" }).click();
    await anas.page.getByText('Waiting', { exact: true }).waitFor();

    const bens = await deviceOf(ben, `/introduction/${mine.id}`);
    await bens.page.getByRole('heading', { name: 'Meet Ana' }).waitFor();
    await bens.page.getByRole('button', { name: "I'm in" }).click();
    await bens.page.getByRole('button', { name: 'Chat' }).waitFor();
    await bens.page.getByRole('button', { name: 'We met' }).click();
    await bens.page.getByText('You met').first().waitFor();

    // Ana's device learns the news when it looks again.
    await anas.page.reload();
    await anas.page.getByText('Suggested: In real life · You met').waitFor();
    await anas.page.getByRole('button', { name: 'Video' }).waitFor();
    await anas.page.getByRole('button', { name: 'Back' }).click();
    await waitForPath(anas.page, `/circle/${circleId}`);

    const { status } = await api<{ status: string }>(ana, 'GET', `introductions/${mine.id}`);
    expect(status).toBe('Met');
    expect([...anas.errors, ...bens.errors]).toEqual([]);
  });
});
