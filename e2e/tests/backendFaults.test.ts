// A backend that fails on the main roads: time-outs, dropped connections, HTML instead of
// JSON, bursts of 5xx and 429. Nothing the member asked for is lost, no spinner stays, no
// promise goes unhandled, and everything works again once the backend answers.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { FAULT_KINDS, healBackend, hideAndShow, injectFault, type Fault } from '../support/faults.ts';
import { createAccount, freshPage, requestsTo, startSignedIn, waitForPath, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

/** The client's own texts for an unreachable or failing backend, or the backend's message. */
const FAILURE_TEXT = /We could not reach Orvantance Pellit|Something went wrong|Down for maintenance|Slow down/;

const fail = (method: string, path: string, fault: Fault, times?: number) => injectFault(harness, method, path, fault, times);
const healed = () => healBackend(harness);

/** Pages collect uncaught errors and unhandled rejections (Chromium reports both as page errors). */
async function signedInPage(nickname: string): Promise<{ page: Page; errors: string[]; member: StoredMember }> {
  const member = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ id: `${nickname}-home`, nickname, isDefault: true }]);
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, member);
  return { page, errors, member };
}

/** No spinner left on the screen once the failed answers are in. */
async function noSpinnerStays(page: Page, timeout = 8_000): Promise<void> {
  await expect.poll(() => page.getByRole('progressbar').count(), { timeout }).toBe(0);
}

function cachedIds(page: Page, name: 'connections' | 'circles'): Promise<string[]> {
  return page.evaluate((key) => {
    const text = localStorage.getItem(key);
    return text === null ? [] : ((JSON.parse(text) as { items?: Array<{ id?: string }> }).items ?? []).map((i) => i.id ?? '');
  }, `op.${name}`);
}

const START_READS = [
  '/api/mobile/status',
  '/api/mobile/identities',
  '/api/mobile/connections',
  '/api/mobile/circles',
  '/api/mobile/circles/suggested',
  '/api/mobile/circles/combined',
  '/api/mobile/notifications',
  '/api/mobile/barcodes/keys',
];

describe('a failing backend', () => {
  it('starts signed in with every start call failing in its own way, and takes the lists up once it answers', async () => {
    for (const [i, path] of START_READS.entries()) await fail('GET', path, FAULT_KINDS[i % FAULT_KINDS.length] as Fault);
    await fail('POST', '/api/mobile/ping', 'dropped');
    await fail('POST', '/api/mobile/sessions/open', 'unavailable');
    const { page, errors, member } = await signedInPage('Mira');
    await page.goto(`${harness.pageOrigin}/`);
    await page.getByText('Meet in real life').waitFor();
    await noSpinnerStays(page);
    expect(await cachedIds(page, 'connections')).toEqual([]);

    await healed();
    const other = (await harness.backend.control('POST', '/players', { nickname: 'Bruno' })) as StoredMember;
    const { id: connectionId } = (await harness.backend.control('POST', '/connections', {
      playerId: member.playerId,
      otherPlayerId: other.playerId,
    })) as { id: string };
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Night Owls',
      type: 'FriendGroup',
      members: [{ playerId: member.playerId, role: 'Owner' }],
    })) as { id: string };
    await hideAndShow(page);
    await expect.poll(() => cachedIds(page, 'connections'), { timeout: 8_000 }).toEqual([connectionId]);
    await expect.poll(() => cachedIds(page, 'circles'), { timeout: 8_000 }).toEqual([circleId]);
    expect(errors).toEqual([]);
  }, 60_000);

  it('keeps the log-in form usable through every kind of failure and a time-out, then signs in', async () => {
    await createAccount(harness, { email: 'bea@example.org', password: 'correct horse' });
    const { page, errors } = await freshPage(harness);
    page.setDefaultTimeout(25_000);
    await page.goto(`${harness.pageOrigin}/onboarding/log-in`);
    await page.getByRole('textbox', { name: 'Email' }).fill('bea@example.org');
    await page.getByRole('button', { name: 'Continue' }).click();
    await waitForPath(page, '/onboarding/log-in-password');
    await page.getByLabel('Password', { exact: true }).fill('correct horse');
    const logIn = page.getByRole('button', { name: 'Log in' });

    // Each kind of failure in turn, then an answer that never comes in time. (The browser
    // itself may send a request again on a dropped connection: the fault stays until healed.)
    const slow = { method: 'POST', path: '/api/mobile/login', status: 200, body: {}, delay: 17_000 };
    for (const kind of [...FAULT_KINDS, 'timeout' as const]) {
      if (kind === 'timeout') await harness.backend.control('POST', '/canned', slow);
      else await fail('POST', '/api/mobile/login', kind);
      const before = (await requestsTo(harness, 'POST', '/api/mobile/login')).length;
      await logIn.click();
      await expect.poll(async () => (await requestsTo(harness, 'POST', '/api/mobile/login')).length).toBeGreaterThan(before);
      await page.getByRole('alert').first().waitFor();
      await noSpinnerStays(page, 20_000);
      expect(await logIn.isEnabled(), kind).toBe(true);
      expect(new URL(page.url()).pathname, kind).toBe('/onboarding/log-in-password');
      await healed();
    }
    await logIn.click();
    await waitForPath(page, '/');
    await page.getByText('Meet in real life').waitFor();
    expect(errors).toEqual([]);
  }, 90_000);

  it('keeps a signed-in member\'s invitation through failed look-ups and redemptions until it goes through', async () => {
    const inviter = (await harness.backend.control('POST', '/players', { nickname: 'Ines' })) as StoredMember;
    const { token } = (await harness.backend.control('POST', '/links', { playerId: inviter.playerId, target: 'identity', identityId: 'id-ines' })) as {
      token: string;
    };
    const { page, errors } = await signedInPage('Guest');
    await fail('GET', `/api/mobile/links/resolve/${token}`, 'gatewayPage');
    await page.goto(`${harness.pageOrigin}/join/${token}`);
    await page.getByText('This invitation could not be opened just now').waitFor();
    await noSpinnerStays(page);
    await healed();
    await page.getByRole('button', { name: 'Try again' }).click();
    await page.getByText('Ines invited you to connect.').waitFor();

    for (const kind of ['dropped', 'tooMany', 'htmlOk'] as const) {
      await fail('POST', `/api/mobile/links/${token}/redeem`, kind);
      await page.getByRole('button', { name: 'Connect' }).click();
      await page.getByText(FAILURE_TEXT).first().waitFor();
      await noSpinnerStays(page);
      expect(await page.getByRole('button', { name: 'Connect' }).isEnabled(), kind).toBe(true);
      await healed();
    }
    expect(await harness.backend.control('GET', '/links/redemptions')).toEqual([]);
    await page.getByRole('button', { name: 'Connect' }).click();
    await page.getByText('Connected with Ines').waitFor();
    expect(errors).toEqual([]);
  }, 60_000);

  it('shows the matching settings\' failure and loads them when the tab is opened again once the backend answers', async () => {
    const { page, errors } = await signedInPage('Noor');
    for (const kind of ['unavailable', 'dropped', 'htmlOk'] as const) {
      await fail('GET', '/api/mobile/orvantance/settings', kind);
      await page.goto(`${harness.pageOrigin}/orvantance`);
      await page.getByText(FAILURE_TEXT).first().waitFor();
      await noSpinnerStays(page);
      await healed();
    }
    await page.locator('button[data-tab="connect"]').click();
    await page.getByText('Meet in real life').waitFor();
    await page.locator('button[data-tab="orvantance"]').click();
    await page.getByText('Degrees of separation').waitFor();
    expect(errors).toEqual([]);
  }, 60_000);

  it("keeps a combined circle's people when a further page of them fails, says why, and takes the page once it comes", async () => {
    const { page, errors, member } = await signedInPage('Pia');
    const people = Array.from({ length: 51 }, (_, i) => ({ playerId: `pp-${i}`, identity: { id: `pi-${i}`, nickname: `Person ${i}` } }));
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Big Net',
      type: 'Network',
      members: [{ playerId: member.playerId, identity: { id: 'Pia-home', nickname: 'Pia' } }, ...people],
    })) as { id: string };
    await harness.backend.control('PUT', `/players/${member.playerId}/combined`, [{ key: 'net', type: 'Network', circleIds: [circleId] }]);
    await page.goto(`${harness.pageOrigin}/circle/combined?key=net`);
    await page.getByText('Person 0', { exact: true }).waitFor();
    await noSpinnerStays(page);

    await fail('GET', '/api/mobile/circles/combined/members', 'unavailable', 1);
    await page.getByRole('button', { name: 'Show more' }).click();
    await page.getByRole('alert').getByText('Down for maintenance (maintenance)').waitFor();
    await noSpinnerStays(page);
    expect(await page.getByText('Person 0', { exact: true }).isVisible()).toBe(true);

    await page.getByRole('button', { name: 'Show more' }).click();
    await page.getByText('Person 50', { exact: true }).waitFor();
    expect(await page.getByText('Down for maintenance').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it.each(['unavailable', 'htmlOk'] as const)(
    "says why the talk area and an identity's page cannot be shown while the identities cannot be had (%s), and shows them once they come",
    async (kind) => {
      // A first start on this device: only a placeholder identity until the backend's list comes.
      await fail('GET', '/api/mobile/identities', kind);
      const { page, errors } = await signedInPage('Tess');
      for (const path of ['/identity/Tess-home', '/talk/sessions']) {
        await page.goto(`${harness.pageOrigin}${path}`);
        await page.getByText(FAILURE_TEXT).first().waitFor();
        await noSpinnerStays(page);
      }
      await healed();
      await page.getByRole('button', { name: 'Try again' }).click();
      await page.getByText('No conversations yet.').waitFor();
      await page.goto(`${harness.pageOrigin}/identity/Tess-home`);
      await page.getByRole('textbox').first().waitFor();
      expect(await page.getByText(FAILURE_TEXT).count()).toBe(0);
      expect(errors).toEqual([]);
    },
    60_000,
  );
});
