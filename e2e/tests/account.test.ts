import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { totp } from '../../test-backend/src/totp.ts';
import { healBackend, hideAndShow, injectFault } from '../support/faults.ts';
import { useHarness } from '../support/harness.ts';
import { freshPage, loggedInAccount, startSignedIn, waitForPath, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

const EMAIL = 'dana@example.org';
const FIRST_PASSWORD = 'first password';
const SECOND_PASSWORD = 'second password';
const RECOVERED = 'back in';
const PHONE = '+491511234567';
// The test backend sends no text messages and takes this code for every phone code.
const PHONE_CODE = '123456';
// What a device keeps through a log-out; nothing in it names the member.
const DEVICE_KEYS = ['op.locale.device', 'op.link.pending', 'op.link.claimChecked', 'op.secrets.removalsOwed', 'op.barcode-keys'];

const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

async function storedKeys(page: Page): Promise<string[]> {
  return page.evaluate(() => Object.keys(localStorage).sort());
}

async function status(member: StoredMember): Promise<Record<string, unknown>> {
  const answer = await fetch(`${harness.backend.origin}/api/mobile/status`, { headers: { Authorization: `Bearer ${member.token}` } });
  return (await answer.json()) as Record<string, unknown>;
}

/** A code the member's authenticator would show now, for a key copied off the screen. */
function authenticatorCode(key: string): string {
  return totp(key.replace(/\s+/g, ''));
}

/** A member who registered on this device with a nickname only, as the welcome screens leave it. */
async function registered(page: Page, nickname: string): Promise<StoredMember> {
  const answer = await fetch(`${harness.backend.origin}/api/mobile/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ nickname, deviceId: crypto.randomUUID() }),
  });
  const { uniquePlayerId, token, claimToken } = (await answer.json()) as { uniquePlayerId: string; token: string; claimToken: string };
  const member = { playerId: uniquePlayerId, token, nickname };
  // Once per page: the log-outs later on must stay logged out across their reloads.
  await startSignedIn(page, member, { replacing: true });
  await page.addInitScript((claim) => {
    if (sessionStorage.getItem('op-e2e-claim')) return;
    sessionStorage.setItem('op-e2e-claim', '1');
    localStorage.setItem('op.auth.claimToken', claim);
  }, claimToken);
  return member;
}

async function logIn(page: Page, password: string, key: string): Promise<void> {
  await page.goto(`${harness.pageOrigin}/onboarding/log-in`);
  await page.getByRole('textbox', { name: 'Email' }).fill(EMAIL);
  await button(page, 'Continue').click();
  await waitForPath(page, '/onboarding/log-in-password');
  await page.getByLabel('Password', { exact: true }).fill(password);
  await button(page, 'Log in').click();
  await page.getByLabel('Authenticator code').fill(authenticatorCode(key));
  await button(page, 'Log in').click();
  await waitForPath(page, '/');
}

/** The accessible name of the element that has the focus. */
function focusedLabel(page: Page): Promise<string | null> {
  return page.evaluate(() => {
    const active = document.activeElement as HTMLInputElement | null;
    if (!active) return null;
    return active.labels?.[0]?.textContent ?? active.getAttribute('aria-label') ?? active.textContent;
  });
}

describe('the account from the keyboard', () => {
  it('moves on with the next keys of the password and e-mail screens, and opens the app suggestions with Enter', async () => {
    const { page, errors } = await freshPage(harness);
    await startSignedIn(page, await loggedInAccount(harness, 'Kai', FIRST_PASSWORD), { replacing: true });
    const suggestionsTop = () =>
      page.evaluate(() => {
        const heading = Array.from(document.querySelectorAll('span')).find((el) => el.textContent === 'Need an authenticator app?');
        return Math.round(heading?.getBoundingClientRect().top ?? -1);
      });

    await page.goto(`${harness.pageOrigin}/account/password`);
    await page.getByLabel('Current password').fill(FIRST_PASSWORD);
    await page.keyboard.press('Enter');
    expect(await focusedLabel(page)).toBe('New password');
    await page.keyboard.type(SECOND_PASSWORD);
    await page.keyboard.press('Enter');
    expect(await focusedLabel(page)).toBe('Repeat the new password');
    await page.keyboard.type(SECOND_PASSWORD);
    await page.keyboard.press('Enter');
    await page.getByText('Password changed.').waitFor();

    await page.goto(`${harness.pageOrigin}/account/email`);
    await page.getByLabel('New email').fill('kai.new@example.org');
    await page.keyboard.press('Enter');
    expect(await focusedLabel(page)).toBe('Current password');
    await page.keyboard.type(SECOND_PASSWORD);
    await page.keyboard.press('Enter');
    await page.getByText('Sent. Open the link in the mail to kai.new@example.org to finish.').waitFor();

    // A low window, so the app suggestions start below its bottom edge.
    await page.setViewportSize({ width: 1180, height: 480 });
    await page.goto(`${harness.pageOrigin}/account/two-factor`);
    await page.getByTestId('factor-app').getByRole('button', { name: 'Turn on', exact: true }).click();
    const link = page.getByRole('link', { name: 'authenticator app' });
    await link.focus();
    expect(await suggestionsTop()).toBeGreaterThan(480);
    await page.keyboard.press('Enter');
    // The suggestions stand 16 below the top of the scroll view.
    await expect.poll(suggestionsTop).toBeLessThan(200);
    expect(errors).toEqual([]);
  });
});

describe('the account of a member', () => {
  it('secures a nickname-only account, adds the phone, birth data and an authenticator, changes the password, logs out clean and recovers by phone', async () => {
    const { page, errors } = await freshPage(harness);
    const member = await registered(page, 'Dana');

    // The setup card: nothing but securing the account until it has an e-mail and a password.
    await page.goto(`${harness.pageOrigin}/identity`);
    await page.getByRole('heading', { name: 'Secure your account' }).waitFor();
    expect(await button(page, 'Account settings').count()).toBe(0);
    await page.getByRole('textbox', { name: 'Email' }).fill(EMAIL);
    await page.getByLabel('Password', { exact: true }).fill('seven c');
    expect(await button(page, 'Save').isDisabled()).toBe(true);
    await page.getByLabel('Password', { exact: true }).fill(FIRST_PASSWORD);
    await button(page, 'Save').click();
    await page.getByText('Your identities').waitFor();

    // The account page: a verified phone number first, so recovery by phone works later.
    await button(page, 'Account settings').click();
    await waitForPath(page, '/account');
    await page.getByRole('heading', { name: 'Your account' }).waitFor();
    await page.getByRole('textbox', { name: 'Phone number' }).fill(PHONE);
    await button(page, '… by SMS').click();
    await page.getByLabel('Code from the text message').fill(PHONE_CODE);
    await button(page, 'Verify').click();
    await page.getByText('Verified', { exact: true }).waitFor();

    // Birth date, then time and place through the search.
    await page.getByLabel('Date of birth').fill('1990-4-2');
    await page.getByText('Use YYYY-MM-DD.').waitFor();
    await page.getByLabel('Date of birth').fill('1990-04-02');
    await page.getByTestId('birth-card').getByRole('button', { name: 'Save', exact: true }).click();
    await button(page, 'Birth charts?').click();
    await page.getByLabel('Time of birth').fill('07:05');
    await page.getByLabel('Town or city of birth').fill('Ber');
    await page.getByRole('option', { name: /Berlin, Germany/ }).click();
    await page.getByText('Time zone: Europe/Berlin').waitFor();
    await page.getByTestId('birth-card').getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText(/07:05 · Berlin, Germany/).waitFor();
    expect(await status(member)).toMatchObject({
      birthDate: '1990-04-02',
      birthChart: { birthTimeLocal: '07:05', birthPlace: 'Berlin, Germany', timeZoneId: 'Europe/Berlin', placeResolved: true },
      phoneNumber: PHONE,
      phoneNumberConfirmed: true,
    });

    // An authenticator, with the key shown on screen and a code computed from it.
    await page.getByTestId('two-factor-card').getByRole('button', { name: 'Turn on', exact: true }).click();
    await waitForPath(page, '/account/two-factor');
    await page.getByTestId('factor-app').getByRole('button', { name: 'Turn on', exact: true }).click();
    const key = (await page.getByTestId('two-factor-key').textContent()) ?? '';
    expect(key).not.toBe('');
    await page.getByLabel('Code from your app').fill(authenticatorCode(key));
    await button(page, 'Verify and turn on').click();
    await page.getByText('Save your recovery codes').waitFor();
    await button(page, 'Done').click();
    await page.getByTestId('factor-app').getByText('On', { exact: true }).waitFor();

    // A new password: 7 characters are not enough here.
    await page.goto(`${harness.pageOrigin}/account/password`);
    await page.getByLabel('Current password').fill(FIRST_PASSWORD);
    await page.getByLabel('New password', { exact: true }).fill('seven c');
    await page.getByLabel('Repeat the new password').fill('seven c');
    expect(await button(page, 'Save the new password').isDisabled()).toBe(true);
    await page.getByLabel('New password', { exact: true }).fill(SECOND_PASSWORD);
    await page.getByLabel('Repeat the new password').fill(SECOND_PASSWORD);
    await button(page, 'Save the new password').click();
    await page.getByText('Password changed.').waitFor();

    // Two help topics, each with a way back.
    await page.goto(`${harness.pageOrigin}/help/orvantance`);
    await page.getByRole('heading', { name: 'How orvantance works' }).waitFor();
    await page.getByText('The trigger', { exact: true }).waitFor();
    await page.goto(`${harness.pageOrigin}/help/jyotish`);
    await page.getByRole('heading', { name: 'Indian Astrology' }).waitFor();
    await button(page, 'Back').waitFor();

    // Log out: nothing of the member stays in the web view's storage.
    await page.goto(`${harness.pageOrigin}/identity`);
    await page.getByText('Your identities').waitFor();
    expect(await storedKeys(page)).toEqual(expect.arrayContaining(['op.identities.v1', 'op.account.status', 'op.auth.token']));
    await button(page, 'Log out').click();
    await page.getByRole('heading', { name: 'Log out of this device?' }).waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Log out', exact: true }).click();
    await waitForPath(page, '/onboarding/welcome');
    for (const stored of await storedKeys(page)) expect([...DEVICE_KEYS, 'op.device.id']).toContain(stored);
    // The device id after the reload is a new one, not the member's.
    expect(await page.evaluate(() => localStorage.getItem('op.player.id'))).toBeNull();

    // The second password and a fresh authenticator code sign the member in again.
    await logIn(page, SECOND_PASSWORD, key);
    await page.goto(`${harness.pageOrigin}/identity`);
    await button(page, 'Log out').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Log out', exact: true }).click();
    await waitForPath(page, '/onboarding/welcome');

    // Recovery by a code to the verified phone: the login address shows, then a new password.
    await page.goto(`${harness.pageOrigin}/recovery`);
    await page.getByLabel('Email address or phone number').fill(PHONE);
    await button(page, '… by SMS').click();
    await page.getByLabel('Code from the text message').fill(PHONE_CODE);
    await button(page, 'Verify').click();
    await page.getByText(`Your login email is ${EMAIL}.`).waitFor();
    await page.getByLabel('New password', { exact: true }).fill(RECOVERED);
    await page.getByLabel('Repeat the new password').fill(RECOVERED);
    await button(page, 'Save the new password').click();
    await page.getByText('Your password has been changed. Log in with it now.').waitFor();
    await button(page, 'Log in').click();
    await waitForPath(page, '/onboarding/log-in');

    await logIn(page, RECOVERED, key);
    expect(errors).toEqual([]);
  }, 90_000);
});

/** A log-in account with a verified phone number and these second factors, signed in on the page. */
async function withFactors(page: Page, email: string, twoFactorMethods: string[]): Promise<StoredMember> {
  const { playerId } = (await harness.backend.control('POST', '/accounts', { email, password: FIRST_PASSWORD, nickname: 'Ola', twoFactorMethods, phone: PHONE })) as {
    playerId: string;
  };
  const answer = await fetch(`${harness.backend.origin}/api/mobile/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: FIRST_PASSWORD, twoFactorCode: PHONE_CODE, deviceId: crypto.randomUUID() }),
  });
  const { token } = (await answer.json()) as { token: string };
  const member = { playerId, token, nickname: 'Ola' };
  await startSignedIn(page, member, { replacing: true });
  return member;
}

describe('the phone number as a second factor', () => {
  it.each([
    [
      'the only one: the sheet says it cannot go, and the refusal shows under the removal button',
      ['sms'],
      'This number is your only second factor, so it cannot be removed while codes to it sign you in. Turn off two-factor first.',
    ],
    ['beside an authenticator: the sheet says the app still signs in, and the number goes', ['authenticator', 'sms'], 'Codes to this number stop signing you in; your authenticator app still does.'],
  ])('%s', async (_label, factors, warning) => {
    const { page, errors } = await freshPage(harness);
    const member = await withFactors(page, `ola-${factors.length}@example.org`, factors);
    await page.goto(`${harness.pageOrigin}/account`);
    await page.getByText('Verified', { exact: true }).waitFor();
    await button(page, 'Remove number').click();
    await page.getByRole('heading', { name: 'Remove this number?' }).waitFor();
    await page.getByText(warning).waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove', exact: true }).click();
    if (factors.includes('authenticator')) {
      await page.getByText('Verified', { exact: true }).waitFor({ state: 'detached' });
      const now = await status(member);
      expect([now.phoneNumber ?? null, now.twoFactorEnabled]).toEqual([null, true]);
    } else {
      const refusal = page.getByText('This number is your only second factor. Turn off two-factor first.');
      await refusal.waitFor();
      // Under the button that asked, in the phone's card.
      const [under, removal] = await Promise.all([refusal.boundingBox(), button(page, 'Remove number').boundingBox()]);
      expect(under!.y).toBeGreaterThan(removal!.y);
      expect(await status(member)).toMatchObject({ phoneNumber: PHONE, phoneNumberConfirmed: true, twoFactorEnabled: true });
    }
    expect(errors).toEqual([]);
  });
});

describe('the account page after the client was offline', () => {
  it('takes editing up again once the status reads again: when the window is shown again, when the browser goes online and with "Try again"', async () => {
    const { page, errors } = await freshPage(harness);
    await startSignedIn(page, await loggedInAccount(harness, 'Pia', FIRST_PASSWORD), { replacing: true });
    await page.goto(`${harness.pageOrigin}/account`);
    const phone = page.getByRole('textbox', { name: 'Phone number' });
    await phone.waitFor();
    const banner = page.getByText('You are offline. This is what we last heard, and it may be out of date. Nothing here can be changed until you are back.');
    const ways: Array<[string, () => Promise<void>]> = [
      ['the window shown again', () => hideAndShow(page)],
      ['the browser online again', () => page.evaluate(() => void window.dispatchEvent(new Event('online')))],
      ['Try again', () => page.getByRole('link', { name: 'Try again' }).click()],
    ];
    for (const [way, again] of ways) {
      // Every read of the status while the page starts meets no network; then the backend answers again.
      await injectFault(harness, 'GET', '/api/mobile/status', 'dropped');
      await page.reload();
      await banner.waitFor();
      expect(await phone.evaluate((field: HTMLInputElement) => field.readOnly), way).toBe(true);
      await healBackend(harness);
      await again();
      await banner.waitFor({ state: 'detached' });
      expect(await phone.evaluate((field: HTMLInputElement) => field.readOnly), way).toBe(false);
    }
    expect(errors).toEqual([]);
  });
});

describe('the account page without a status', () => {
  it('offers one way to try again while nothing of the account has been heard, and shows the account once it answers', async () => {
    const { page, errors } = await freshPage(harness);
    // Nothing stored of the account yet, and no network for its status.
    await startSignedIn(page, await loggedInAccount(harness, 'Rui', FIRST_PASSWORD), { replacing: true });
    await injectFault(harness, 'GET', '/api/mobile/status', 'dropped');
    await page.goto(`${harness.pageOrigin}/account`);
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();
    const retries = page.getByText('Try again', { exact: true });
    expect(await retries.count()).toBe(1);
    await healBackend(harness);
    await retries.click();
    await page.getByRole('textbox', { name: 'Phone number' }).waitFor();
    expect(errors).toEqual([]);
  });
});

describe('a change of the account that the backend refuses', () => {
  it('reads the status again, so the page no longer shows what the refusal said is gone', async () => {
    const { page, errors } = await freshPage(harness);
    const member = await withFactors(page, 'ola-stale@example.org', ['authenticator', 'sms']);
    await page.goto(`${harness.pageOrigin}/account`);
    await page.getByText(`On. Your authenticator signs you in; a code to ${PHONE} is the fallback.`).waitFor();
    // Turned off on another device meanwhile: the number is now the only second factor.
    const elsewhere = await fetch(`${harness.backend.origin}/api/mobile/account/2fa/disable`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${member.token}` },
      body: JSON.stringify({ password: FIRST_PASSWORD, code: PHONE_CODE, method: 'authenticator' }),
    });
    expect(elsewhere.ok).toBe(true);
    await button(page, 'Remove number').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove', exact: true }).click();
    await page.getByText('This number is your only second factor. Turn off two-factor first.').waitFor();
    await page.getByText(`On. A code by SMS to ${PHONE} is needed to sign in.`).waitFor();
    expect(errors).toEqual([]);
  });
});
