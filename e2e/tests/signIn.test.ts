// A sign-in that meets refusals: by something in front of the backend (which end nothing)
// and by the backend itself (which end the sign-in, and leave the way back to the account).
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { FRONT_REFUSALS, hideAndShow, injectFault, TOKEN_REFUSED, type FrontRefusal } from '../support/faults.ts';
import { createAccount, freshPage, pathOf, requestsTo, waitForPath, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

const ENDED = 'Your sign-in on this device has ended. Log in again to carry on.';

/** A member who registered on this device with a nickname only: the claim token is their one way back. */
async function registered(nickname: string): Promise<StoredMember & { claimToken: string }> {
  const answer = await fetch(`${harness.backend.origin}/api/mobile/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ nickname, deviceId: crypto.randomUUID() }),
  });
  const { uniquePlayerId, token, claimToken } = (await answer.json()) as { uniquePlayerId: string; token: string; claimToken: string };
  await harness.backend.control('PUT', `/players/${uniquePlayerId}/identities`, [{ id: `${nickname}-home`, nickname, isDefault: true }]);
  return { playerId: uniquePlayerId, token, nickname, claimToken };
}

/**
 * The page starts (once) with what the member's sign-in left on the device; `renew` makes the
 * token old enough that the start renews it first.
 */
async function startsAs(page: Page, member: StoredMember & { claimToken: string }, { renew }: { renew: boolean }): Promise<void> {
  await page.addInitScript(
    ({ kept, issuedAt }) => {
      if (sessionStorage.getItem('op-e2e-started')) return;
      sessionStorage.setItem('op-e2e-started', '1');
      localStorage.setItem('op.locale.device', 'en');
      localStorage.setItem('op.player.id', kept.playerId);
      localStorage.setItem('op.auth.token', kept.token);
      localStorage.setItem('op.auth.issuedAt', issuedAt);
      localStorage.setItem('op.player.nickname', kept.nickname);
      localStorage.setItem('op.auth.claimToken', kept.claimToken);
    },
    { kept: member, issuedAt: renew ? '0' : String(Date.now()) },
  );
}

/** The member's identity screen, which asks a nickname-only member to secure the account. */
async function ownScreen(page: Page): Promise<void> {
  await page.getByRole('heading', { name: 'Secure your account' }).waitFor();
  expect(pathOf(page)).toBe('/identity');
}

const stored = (page: Page, key: string) => page.evaluate((name) => localStorage.getItem(name), key);

describe('a sign-in the backend is asked to renew', () => {
  it('stays through refusals of something in front of the backend, and ends at its own, leaving the claim token to secure the account', async () => {
    const member = await registered('Noor');
    const { page, errors } = await freshPage(harness);
    await startsAs(page, member, { renew: true });
    for (const [i, front] of (Object.keys(FRONT_REFUSALS) as FrontRefusal[]).entries()) {
      await injectFault(harness, 'POST', '/api/auth', front, 1);
      if (i === 0) await page.goto(`${harness.pageOrigin}/identity`);
      else await page.reload();
      await expect.poll(async () => (await requestsTo(harness, 'POST', '/api/auth')).length).toBe(i + 1);
      // Signed in without a token: the member's own screens and records, nothing refused.
      await ownScreen(page);
      expect([pathOf(page), await stored(page, 'op.player.id'), await stored(page, 'op.auth.claimToken')], front).toEqual([
        '/identity',
        member.playerId,
        member.claimToken,
      ]);
      expect(await stored(page, 'op.auth.token'), front).toBe(member.token);
    }

    await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/auth', ...TOKEN_REFUSED, times: 1 });
    await page.reload();
    await waitForPath(page, '/onboarding/log-in');
    await page.getByText(ENDED).waitFor();
    expect([await stored(page, 'op.player.id'), await stored(page, 'op.auth.token'), await stored(page, 'op.auth.claimToken')]).toEqual([
      null,
      null,
      member.claimToken,
    ]);

    // The way back: the account secured with the kept claim token, and a log-in with it.
    const secure = page.getByTestId('secure-with-claim');
    await secure.getByRole('button', { name: 'Secure my account' }).click();
    await secure.getByRole('textbox', { name: 'Email' }).fill('noor@example.org');
    await secure.getByLabel('Password', { exact: true }).fill('long enough');
    await secure.getByRole('button', { name: 'Secure and log in' }).click();
    await waitForPath(page, '/');
    expect([await stored(page, 'op.player.id'), await stored(page, 'op.auth.claimToken')]).toEqual([member.playerId, null]);
    expect(errors).toEqual([]);
  });
});

describe('a sign-in whose token the backend no longer takes', () => {
  it.each([
    ['the program quit and started again against a fresh backend', true],
    ['the window shown again', false],
  ])('ends on the log-in, which says so and offers the claim token: %s', async (_label, quit) => {
    const member = await registered('Ines');
    const first = await freshPage(harness);
    await startsAs(first.page, member, { renew: false });
    await first.page.goto(`${harness.pageOrigin}/identity`);
    await ownScreen(first.page);
    let { page } = first;
    if (quit) {
      await page.close();
      // A fresh test backend: it knows no token of the member's any more.
      await harness.backend.control('POST', '/reset');
      page = await first.page.context().newPage();
      page.on('pageerror', (error) => first.errors.push(error.message));
      await page.goto(`${harness.pageOrigin}/identity`);
    } else {
      await harness.backend.control('POST', '/reset');
      await hideAndShow(page);
    }
    await waitForPath(page, '/onboarding/log-in');
    await page.getByText(ENDED).waitFor();
    await page.getByTestId('secure-with-claim').getByRole('button', { name: 'Secure my account' }).waitFor();
    expect(await page.getByText('Sign in to continue.').count()).toBe(0);
    expect([await stored(page, 'op.player.id'), await stored(page, 'op.auth.claimToken')]).toEqual([null, member.claimToken]);
    expect(first.errors).toEqual([]);
  });
});

describe('the next member to log in after a sign-in the backend ended', () => {
  it('is shown nothing of the member before, and is given nothing to secure their account with', async () => {
    const before = await registered('Anouk');
    const { page, errors } = await freshPage(harness);
    await startsAs(page, before, { renew: false });
    await page.goto(`${harness.pageOrigin}/identity`);
    await ownScreen(page);
    await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/mobile/sessions/open', ...TOKEN_REFUSED, times: 1 });
    await hideAndShow(page);
    await page.getByText(ENDED).waitFor();

    // On the same page, while the backend cannot say yet what the new member's account is.
    await createAccount(harness, { email: 'bert@example.org', password: 'long enough', nickname: 'Bert' });
    await injectFault(harness, 'GET', '/api/mobile/status', 'unavailable');
    await page.getByRole('textbox', { name: 'Email' }).fill('bert@example.org');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByLabel('Password', { exact: true }).fill('long enough');
    await page.getByRole('button', { name: 'Log in' }).click();
    await waitForPath(page, '/');
    await page.getByRole('button', { name: 'Identity', exact: true }).click();
    await page.getByRole('button', { name: 'Log out' }).waitFor();
    await expect.poll(async () => (await requestsTo(harness, 'GET', '/api/mobile/status')).length).toBeGreaterThan(0);
    expect(await page.getByRole('heading', { name: 'Secure your account' }).count()).toBe(0);
    // Anouk's claim token would secure Anouk's account with Bert's address.
    expect(await stored(page, 'op.auth.claimToken')).toBeNull();
    expect(errors).toEqual([]);
  });
});
