import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, pathOf, requestsTo, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

describe('registration', () => {
  it('takes a new member from the welcome screen through the nickname rules to the Connect hub', async () => {
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/`);
    await waitForPath(page, '/onboarding/welcome');
    await page.getByText('Find your people.').waitFor();

    await page.getByRole('button', { name: "Let's go" }).click();
    await waitForPath(page, '/onboarding/profile');
    const field = page.getByLabel('Nickname');
    const enter = page.getByRole('button', { name: 'Enter the Pellit' });
    const tooShort = page.getByText('A little longer, please. At least 4 characters.');

    // Three characters inside blanks: too short, but said only once the field is left.
    await field.pressSequentially('  abc  ');
    expect(await enter.isDisabled()).toBe(true);
    expect(await tooShort.count()).toBe(0);
    await field.blur();
    await tooShort.waitFor();

    // The counter comes with the 17th character; the 25th is refused.
    await field.fill('');
    await field.pressSequentially('a'.repeat(16));
    expect(await page.getByText('16/24').count()).toBe(0);
    await field.press('b');
    await page.getByText('17/24').waitFor();
    await field.pressSequentially('c'.repeat(10));
    expect(await field.inputValue()).toHaveLength(24);

    await field.fill('  Ana Lima ');
    await field.press('Enter');
    await waitForPath(page, '/');
    expect(await page.getByText('Find your people.').count()).toBe(0);

    const registrations = await requestsTo(harness, 'POST', '/api/mobile/register');
    expect(registrations).toHaveLength(1);
    expect(registrations[0]?.body).toMatchObject({ nickname: 'Ana Lima', app: 'OrvantancePellitRN' });
    expect(errors).toEqual([]);
  });

  it('starts signed in after a reload, without a glimpse of the welcome screen', async () => {
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.getByRole('button', { name: "Let's go" }).click();
    await page.getByLabel('Nickname').fill('Reloaded');
    await page.getByRole('button', { name: 'Enter the Pellit' }).click();
    await waitForPath(page, '/');

    // Watches every change of the page from its very first script on, before the client runs.
    await page.addInitScript(() => {
      const seen = { welcome: false, paths: [] as string[] };
      (window as unknown as { __seen: typeof seen }).__seen = seen;
      const look = () => {
        if (!seen.paths.includes(location.pathname)) seen.paths.push(location.pathname);
        if (document.querySelector('[data-testid="welcome-screen"]') || document.body?.innerText.includes('Find your people.')) {
          seen.welcome = true;
        }
      };
      new MutationObserver(look).observe(document, { childList: true, subtree: true, characterData: true });
    });
    await page.reload();
    await waitForPath(page, '/');
    // The hub has settled once the root view holds more than the background.
    await page.waitForFunction(() => (document.getElementById('root')?.innerText.trim().length ?? 0) > 0);
    await page.waitForTimeout(300);
    const seen = await page.evaluate(() => (window as unknown as { __seen: { welcome: boolean; paths: string[] } }).__seen);
    expect(seen.welcome).toBe(false);
    expect(seen.paths).toEqual(['/']);
    expect(pathOf(page)).toBe('/');
    expect(errors).toEqual([]);
  });

  it('shows the spinner, not a blank page, while a slow load of the member\'s screens follows the registration', async () => {
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/profile`);
    await page.getByLabel('Nickname').fill('Slow Lane');
    // From here on every script comes late, as from a loaded machine: the stores, then the tabs.
    await page.route('**/assets/*.js', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 400));
      await route.continue();
    });
    await page.evaluate(() => {
      const seen = { spinnerAlone: false };
      (window as unknown as { __seen: typeof seen }).__seen = seen;
      new MutationObserver(() => {
        const root = document.getElementById('root');
        if (root && root.innerText.trim() === '' && root.querySelector('[role="progressbar"]')) seen.spinnerAlone = true;
      }).observe(document, { childList: true, subtree: true, attributes: true });
    });
    await page.getByRole('button', { name: 'Enter the Pellit' }).click();
    await waitForPath(page, '/');
    await page.getByText('Meet in real life').waitFor();
    const seen = await page.evaluate(() => (window as unknown as { __seen: { spinnerAlone: boolean } }).__seen);
    expect(seen.spinnerAlone).toBe(true);
    expect(await page.getByRole('progressbar').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('keeps the nickname and shows the failure when the backend cannot be reached', async () => {
    const { page } = await freshPage(harness);
    await page.route('**/api/mobile/register', (route) => route.abort('connectionrefused'));
    await page.goto(`${harness.pageOrigin}/onboarding/profile`);
    await page.getByLabel('Nickname').fill('Offline One');
    await page.getByRole('button', { name: 'Enter the Pellit' }).click();
    await page.getByText('We could not reach Orvantance Pellit. Check your connection and try again.').waitFor();
    expect(await page.getByLabel('Nickname').inputValue()).toBe('Offline One');
    expect(pathOf(page)).toBe('/onboarding/profile');
  });
});
