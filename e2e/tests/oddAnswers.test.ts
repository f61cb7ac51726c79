// Answers and stored values of other shapes than the client declares, in the built client: a
// field of another type reads as missing, and no screen falls over or shows what it could not read.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, startSignedIn, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

const LEAKS = /\[object Object\]|undefined|NaN/;

/** A member with one identity, whose page starts signed in. */
async function signedIn(): Promise<{ member: StoredMember; page: Page; errors: string[] }> {
  const member = (await harness.backend.control('POST', '/players', { nickname: 'Nia' })) as StoredMember;
  await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ id: 'nia-home', nickname: 'Nia', isDefault: true }]);
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, member);
  return { member, page, errors };
}

describe('odd answers in the browser', () => {
  it('starts with a stored identity whose name is no text', async () => {
    const { page, errors } = await signedIn();
    await page.addInitScript(() => {
      const identity = { id: 'nia-home', name: 7, imageUrl: null, isDefault: true, createdAt: 1 };
      localStorage.setItem('op.identities.v1', JSON.stringify({ identities: [identity], selectedId: 'nia-home', credentials: { email: null, hasPassword: false } }));
    });
    await page.goto(`${harness.pageOrigin}/identity`);
    await page.getByRole('button', { name: 'Log out' }).waitFor();
    expect(await page.getByTestId('root-error').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('shows a circle whose fields came as other types', async () => {
    const { member, page, errors } = await signedIn();
    const { id } = (await harness.backend.control('POST', '/circles', {
      name: 'Harbour',
      type: 'FriendGroup',
      members: [{ playerId: member.playerId, role: 'Owner', identity: { id: 'nia-home', nickname: 'Nia' } }],
    })) as { id: string };
    const circle = {
      id,
      name: 'Harbour',
      type: 'FriendGroup',
      visibility: 'Public',
      memberCount: 1,
      myRole: 'Owner',
      myIdentity: { id: 'nia-home', nickname: 'Nia' },
      myMembershipId: { id: 'm-1' },
      joinedUtc: 917_000_000_000,
      endsAt: 917_000_000_000,
      sharing: { regime: 'ChosenByMember', offered: ['Everyone'], circleLevel: 'Everyone', choices: ['Everyone', 'Nobody'], myLevel: 'Everyone', location: 'Everywhere', allowChat: true },
      connectingAvailable: 'false',
    };
    await harness.backend.control('POST', '/canned', { method: 'GET', path: `/api/mobile/circles/${id}`, status: 200, body: circle });
    await harness.backend.control('POST', '/canned', { method: 'GET', path: '/api/mobile/circles', status: 200, body: { items: [circle], nextCursor: null } });

    await page.goto(`${harness.pageOrigin}/circle/${id}`);
    await page.getByRole('heading', { name: 'Harbour' }).waitFor();
    // No level is chosen for a level the client does not know.
    const locationHead = page.getByText('Your location').locator('xpath=ancestor::button[1]');
    expect((await locationHead.innerText()).trim()).toBe('Your location');
    const shown = await page.evaluate(() => document.body.innerText);
    expect(shown).not.toMatch(LEAKS);
    expect(shown).not.toMatch(/1999|Circle orvantance|Let members connect with you/);
    expect(await page.getByTestId('root-error').count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
