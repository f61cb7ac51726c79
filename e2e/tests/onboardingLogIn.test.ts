import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { createAccount, freshPage, pathOf, requestsTo, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

const PASSWORD = 'correct horse';

/** From the welcome screen through the e-mail step to the password step. */
async function toPasswordStep(page: Page, email: string): Promise<void> {
  await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
  await page.getByRole('button', { name: "Let's go" }).click();
  await page.getByRole('button', { name: 'I already have an account' }).click();
  await waitForPath(page, '/onboarding/log-in');
  await page.getByRole('textbox', { name: 'Email' }).fill(email);
  await page.getByRole('button', { name: 'Continue' }).click();
  await waitForPath(page, '/onboarding/log-in-password');
  await page.getByText(email.trim(), { exact: true }).waitFor();
}

async function submitPassword(page: Page, password = PASSWORD): Promise<void> {
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Log in' }).click();
}

describe('log-in', () => {
  it('signs in with e-mail, password and an authenticator code', async () => {
    await createAccount(harness, { email: 'bea@example.org', password: PASSWORD, twoFactorMethods: ['authenticator'] });
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/log-in`);
    await page.getByRole('textbox', { name: 'Email' }).fill('bea@example');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByText('Use the email address you signed up with.').waitFor();
    expect(pathOf(page)).toBe('/onboarding/log-in');

    await toPasswordStep(page, '  bea@example.org ');
    await submitPassword(page);
    await page.getByText('Enter the 6-digit code from your authenticator app.').waitFor();
    const code = page.getByLabel('Authenticator code');
    expect(await page.getByLabel('Password', { exact: true }).count()).toBe(0);
    // The authenticator alone offers no phone channels.
    expect(await page.getByRole('button', { name: '… by SMS' }).count()).toBe(0);

    const logIn = page.getByRole('button', { name: 'Log in' });
    await code.fill('   ');
    expect(await logIn.isDisabled()).toBe(true);
    await code.press('Enter');
    expect(await requestsTo(harness, 'POST', '/api/mobile/login')).toHaveLength(1);

    await code.fill('123456');
    await code.press('Enter');
    await waitForPath(page, '/');
    const attempts = await requestsTo(harness, 'POST', '/api/mobile/login');
    // The log replaces the password; the sign-in that follows shows the right one was sent.
    expect(attempts.map((r) => r.body)).toMatchObject([
      { email: 'bea@example.org', password: '[redacted]' },
      { email: 'bea@example.org', password: '[redacted]', twoFactorCode: '123456' },
    ]);
    expect(errors).toEqual([]);
  });

  it('with an authenticator and a phone factor: the code by SMS, a wrong code emptied, then signed in', async () => {
    await createAccount(harness, {
      email: 'cai@example.org',
      password: PASSWORD,
      twoFactorMethods: ['authenticator', 'sms'],
      phone: '+491511234589',
    });
    const { page } = await freshPage(harness);
    await toPasswordStep(page, 'cai@example.org');
    await submitPassword(page);
    await page.getByText('Or get a code to your phone instead …').waitFor();
    await page.getByRole('button', { name: '… on WhatsApp' }).waitFor();

    await page.getByRole('button', { name: '… by SMS' }).click();
    await page.getByText('We sent a code by SMS to ••• 89.').waitFor();
    await page.getByText('Send again …').waitFor();
    const code = page.getByLabel('Code from your phone');
    const sent = await requestsTo(harness, 'POST', '/api/mobile/login');
    expect(sent[1]?.body).toMatchObject({ email: 'cai@example.org', twoFactorChannel: 'sms' });
    expect(sent[1]?.body).not.toHaveProperty('twoFactorCode');

    await code.fill('000000');
    await page.getByRole('button', { name: 'Log in' }).click();
    await page.getByText('That code is not right.').waitFor();
    expect(await code.inputValue()).toBe('');
    expect(await page.getByLabel('Password', { exact: true }).count()).toBe(0);
    expect(pathOf(page)).toBe('/onboarding/log-in-password');

    await code.fill('123456');
    await page.getByRole('button', { name: 'Log in' }).click();
    await waitForPath(page, '/');
  });

  it('says so when the details are right but no player stands behind them', async () => {
    await createAccount(harness, { email: 'dee@example.org', password: PASSWORD, noPlayer: true });
    const { page } = await freshPage(harness);
    await toPasswordStep(page, 'dee@example.org');
    await submitPassword(page);
    await page.getByText('Those details are right, but there is no player account behind them yet.').waitFor();
    expect(pathOf(page)).toBe('/onboarding/log-in-password');
    // The typed password stays for another try.
    expect(await page.getByLabel('Password', { exact: true }).inputValue()).toBe(PASSWORD);
  });

  it("shows the server's words for a wrong password and the network text when the backend is away", async () => {
    await createAccount(harness, { email: 'eli@example.org', password: PASSWORD });
    const { page } = await freshPage(harness);
    await toPasswordStep(page, 'eli@example.org');
    await submitPassword(page, 'wrong');
    await page.getByText('That e-mail address and password do not match.').waitFor();

    await page.route('**/api/mobile/login', (route) => route.abort('connectionrefused'));
    await submitPassword(page);
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();
    expect(await page.getByText('That e-mail address and password do not match.').count()).toBe(0);
  });

  it('sends a direct visit of the password step to the e-mail step, whose back button stays in the app', async () => {
    const { page } = await freshPage(harness);
    // Another site first, so that the browser has somewhere behind the app to go back to.
    await page.goto('data:text/html,<title>elsewhere</title>');
    await page.goto(`${harness.pageOrigin}/onboarding/log-in-password`);
    await waitForPath(page, '/onboarding/log-in');
    await page.getByRole('textbox', { name: 'Email' }).waitFor();
    // The redirect replaced the first entry: nothing of the app's own is behind it.
    await page.getByRole('button', { name: 'Back' }).click();
    await waitForPath(page, '/onboarding/welcome');
    expect(page.url().startsWith(harness.pageOrigin)).toBe(true);
  });
});
