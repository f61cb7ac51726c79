// A sign-in that meets refusals: by something in front of the backend (which end nothing)
// and by the backend itself (which end the sign-in, and leave the way back to the account).
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { FRONT_REFUSALS, healBackend, hideAndShow, injectFault, TOKEN_REFUSED, type Fault, type FrontRefusal } from '../support/faults.ts';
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
async function startsAs(
  page: Page,
  member: StoredMember & { claimToken: string },
  { renew, more = {} }: { renew: boolean; more?: Record<string, string> },
): Promise<void> {
  await page.addInitScript(
    ({ kept, issuedAt, others }) => {
      if (sessionStorage.getItem('op-e2e-started')) return;
      sessionStorage.setItem('op-e2e-started', '1');
      localStorage.setItem('op.locale.device', 'en');
      localStorage.setItem('op.player.id', kept.playerId);
      localStorage.setItem('op.auth.token', kept.token);
      localStorage.setItem('op.auth.issuedAt', issuedAt);
      localStorage.setItem('op.player.nickname', kept.nickname);
      localStorage.setItem('op.auth.claimToken', kept.claimToken);
      for (const [key, value] of Object.entries(others)) localStorage.setItem(key, value);
    },
    { kept: member, issuedAt: renew ? '0' : String(Date.now()), others: more },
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

// What a log-out leaves on the device, none of which names the member: a sign-out by refusal
// leaves that too, and the way back (the claim token, and the mark that the sign-in ended).
const DEVICE_KEYS = ['op.locale.device', 'op.link.pending', 'op.link.claimChecked', 'op.secrets.removalsOwed', 'op.barcode-keys', 'op.device.id'];
const WAY_BACK = ['op.auth.claimToken', 'op.auth.signInEnded'];

const storedKeys = (page: Page) => page.evaluate(() => Object.keys(localStorage).sort());

describe('a sign-out by the backend’s refusal', () => {
  it('removes what a log-out removes but the way back, and starts the page afresh', async () => {
    const member = await registered('Lena');
    const { page, errors } = await freshPage(harness);
    // The member chose German and has played with the bond: choices of theirs a log-out takes.
    await startsAs(page, member, { renew: false, more: { 'op.locale': 'de', 'op.organism.valence': '1.3' } });
    await page.goto(`${harness.pageOrigin}/identity`);
    await page.getByRole('heading', { name: 'Sichere dein Konto' }).waitFor();
    await expect.poll(() => storedKeys(page)).toEqual(expect.arrayContaining(['op.identities.v1', 'op.account.status']));
    await page.evaluate(() => Object.assign(window, { heldByTheMember: true }));

    await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/mobile/sessions/open', ...TOKEN_REFUSED, times: 1 });
    await hideAndShow(page);
    // In the device's language again, as after a log-out.
    await page.getByText(ENDED).waitFor();
    expect(pathOf(page)).toBe('/onboarding/log-in');
    // A new page life: nothing the page held for the member is there any more.
    expect(await page.evaluate(() => 'heldByTheMember' in window)).toBe(false);
    const left = await storedKeys(page);
    expect(left.filter((key) => !DEVICE_KEYS.includes(key))).toEqual(WAY_BACK);
    expect(await stored(page, 'op.auth.claimToken')).toBe(member.claimToken);
    await page.getByTestId('secure-with-claim').getByRole('button', { name: 'Secure my account' }).waitFor();
    expect(errors).toEqual([]);
  });
});

/** The page starts once with the member's old token, whose renewal the backend refuses: the log-in says the sign-in ended. */
async function endedAtStart(member: StoredMember & { claimToken: string }) {
  const opened = await freshPage(harness);
  await startsAs(opened.page, member, { renew: true });
  await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/auth', ...TOKEN_REFUSED, times: 1 });
  await opened.page.goto(`${harness.pageOrigin}/identity`);
  await opened.page.getByText(ENDED).waitFor();
  return opened;
}

/** Opens the card that secures the account with the kept claim token, and sends it the address and a password. */
async function secureWith(page: Page, email: string): Promise<void> {
  const secure = page.getByTestId('secure-with-claim');
  const open = secure.getByRole('button', { name: 'Secure my account' });
  if ((await open.count()) > 0) await open.click();
  await secure.getByRole('textbox', { name: 'Email' }).fill(email);
  await secure.getByLabel('Password', { exact: true }).fill('long enough');
  await secure.getByRole('button', { name: 'Secure and log in' }).click();
}

const SECURED = 'Your account is secured. Log in with the email address and password you just set.';

describe('the kept claim token', () => {
  it('stays through every failure that says nothing of it, and goes with the ended page once the backend refuses it', async () => {
    const member = await registered('Olek');
    const { page, errors } = await endedAtStart(member);
    await createAccount(harness, { email: 'taken@example.org', password: 'long enough' });
    const claims = async () => (await requestsTo(harness, 'POST', '/api/mobile/claim')).length;
    // Each until healed: the browser sends a request again once on a dropped connection.
    const tries: Array<[string, string, Fault | FrontRefusal | null]> = [
      ['no network', 'olek@example.org', 'dropped'],
      ['a server failure', 'olek@example.org', 'unavailable'],
      ['a gateway page', 'olek@example.org', 'gatewayPage'],
      ['a page of something in front', 'olek@example.org', 'notFoundPage'],
      ['the backend refusing the address', 'taken@example.org', null],
    ];
    const secure = page.getByTestId('secure-with-claim');
    for (const [label, email, fault] of tries) {
      const before = await claims();
      if (fault) await injectFault(harness, 'POST', '/api/mobile/claim', fault);
      await secureWith(page, email);
      await expect.poll(claims, { message: label }).toBeGreaterThan(before);
      await expect.poll(() => secure.getByRole('button', { name: 'Secure and log in' }).getAttribute('aria-busy'), { message: label }).toBe('false');
      await healBackend(harness);
      expect(await stored(page, 'op.auth.claimToken'), label).toBe(member.claimToken);
    }
    await page.reload();
    await page.getByText(ENDED).waitFor();

    // Secured on another device meanwhile: the backend no longer takes the claim token.
    const elsewhere = await fetch(`${harness.backend.origin}/api/mobile/claim`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ claimToken: member.claimToken, email: 'olek@example.org', password: 'long enough', agreesToTermsAndPrivacy: true }),
    });
    expect(elsewhere.ok).toBe(true);
    await secureWith(page, 'olek.again@example.org');
    await secure.getByText('This account has already been secured.').waitFor();
    expect(await secure.getByRole('button', { name: 'Secure and log in' }).count()).toBe(0);
    await expect.poll(() => stored(page, 'op.auth.claimToken')).toBeNull();
    // Nothing is left that the next start (at the tabs, as the shell opens them) could offer: the welcome, as on a new device.
    await page.goto(`${harness.pageOrigin}/`);
    await waitForPath(page, '/onboarding/welcome');
    expect(await page.getByText(ENDED).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('after a claim that took and a log-in that failed, says the account is secured and offers the log-in with what was just set', async () => {
    const member = await registered('Pavo');
    const { page, errors } = await endedAtStart(member);
    await injectFault(harness, 'POST', '/api/mobile/login', 'unavailable', 1);
    await secureWith(page, 'pavo@example.org');
    const secure = page.getByTestId('secure-with-claim');
    await secure.getByText(SECURED).waitFor();
    // Not offered again: it went through, and a second press could only say so.
    expect(await secure.getByRole('button', { name: 'Secure and log in' }).count()).toBe(0);
    expect(await page.getByText('This account has already been secured.').count()).toBe(0);
    // The log-in goes on from the address just set.
    const email = page.getByRole('textbox', { name: 'Email' });
    expect(await email.inputValue()).toBe('pavo@example.org');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByLabel('Password', { exact: true }).fill('long enough');
    await page.getByRole('button', { name: 'Log in' }).click();
    await waitForPath(page, '/');
    expect(await stored(page, 'op.player.id')).toBe(member.playerId);
    expect(errors).toEqual([]);
  });
});
