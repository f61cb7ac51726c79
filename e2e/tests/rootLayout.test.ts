import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, pathOf, requestsTo, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

const TOKEN = 'Invite_Token-0123456789';
const CTA = "Let's go";

interface Player {
  playerId: string;
  nickname: string;
  token: string;
}

/** A page signed in as a fresh backend player (the session stored as sign-in stores it), at `path`. */
async function signedInPage(path: string, setUp?: (player: Player) => Promise<unknown>) {
  const player = (await harness.backend.control('POST', '/players', { nickname: 'Mira' })) as Player;
  await setUp?.(player);
  const { page, errors } = await freshPage(harness);
  await page.goto(`${harness.pageOrigin}/language`);
  await page.evaluate((p) => {
    localStorage.setItem('op.player.id', p.playerId);
    localStorage.setItem('op.player.nickname', p.nickname);
    localStorage.setItem('op.auth.token', p.token);
    localStorage.setItem('op.auth.issuedAt', String(Date.now()));
  }, player);
  await page.goto(`${harness.pageOrigin}${path}`);
  return { page, errors, player };
}

const hasFocus = (element: Locator) => element.evaluate((el) => el === document.activeElement);

/** Every key of the page's storage with its value. */
function storedKeys(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key) ?? ''])));
}

/** The address still names `path` once the client has shown something there. */
async function expectOpensAt(page: Page, path: string): Promise<void> {
  await page.goto(`${harness.pageOrigin}${path}`);
  await page.waitForFunction(() => (document.getElementById('root')?.querySelectorAll('*').length ?? 0) > 2);
  await page.waitForTimeout(300);
  expect(pathOf(page)).toBe(path);
}

describe('guards', () => {
  it('shows a signed-out member the welcome screen for guarded addresses and opens the open ones', async () => {
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/connections`);
    await waitForPath(page, '/onboarding/welcome');
    await page.getByText('Find your people.').waitFor();

    for (const path of ['/nearby', `/join/${TOKEN}`, '/help/privacy', '/language']) await expectOpensAt(page, path);
    // The language screen's button leads a signed-out member on into the onboarding, as the welcome's does.
    await page.getByRole('button', { name: CTA }).click();
    await page.waitForURL((url) => url.pathname === '/onboarding/profile' || url.pathname === '/onboarding/connect');

    await page.goto(`${harness.pageOrigin}/no/such/screen`);
    await page.getByText('This page does not exist.').waitFor();
    expect(errors).toEqual([]);
  });

  it('pings the backend with the device id on every page load, signed out too', async () => {
    const { page } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.getByText('Find your people.').waitFor();
    await page.reload();
    await page.getByText('Find your people.').waitFor();
    const deviceId = await page.evaluate(() => localStorage.getItem('op.device.id'));
    // The earlier tests' pages (other browsers, so other devices) may still be sending their own.
    const pings = (await requestsTo(harness, 'POST', '/api/mobile/ping')).filter((p) => (p.body as { deviceId?: unknown } | null)?.deviceId === deviceId);
    expect(pings.map((p) => p.body)).toEqual([{ deviceId }, { deviceId }]);
  });

  it('takes a signed-in member from the onboarding and a guarded address to the Connect hub', async () => {
    const { page, errors } = await signedInPage('/onboarding/welcome');
    await waitForPath(page, '/');
    await page.getByText('Play together in VR').waitFor();
    await expectOpensAt(page, '/language');
    await page.getByRole('button', { name: CTA }).click();
    await waitForPath(page, '/');
    await expectOpensAt(page, '/connections');
    expect(errors).toEqual([]);
  });
});

describe('tabs and hub', () => {
  it('caps 150 unread notifications at "99" on the tab and "99+" on the hub button', async () => {
    const { page } = await signedInPage('/', (player) =>
      harness.backend.control('PUT', `/players/${player.playerId}/notification-counts`, { unread: 150, unreadRealLife: 3 }),
    );
    await page.getByTestId('tab-badge').getByText('99', { exact: true }).waitFor();
    const button = page.getByRole('button', { name: 'Notifications (99+)' });
    await button.waitFor();
    // The label in the link tone, the count after it in the hero tone.
    const colourOf = (text: string) => button.getByText(text, { exact: true }).evaluate((node) => getComputedStyle(node).color);
    expect(await button.innerText()).toBe('Notifications (99+)');
    expect(await colourOf('(99+)')).toBe('rgb(236, 43, 138)');
    expect(await button.locator('span').first().evaluate((node) => getComputedStyle(node).color)).toBe('rgb(41, 224, 230)');
    expect(await page.getByTestId('real-life-badge').innerText()).toBe('3');

    await page.getByRole('button', { name: 'Connections' }).click();
    await waitForPath(page, '/connections');
    // The address changes before the tabs have drawn the screen it leads to.
    await expect.poll(() => page.locator('[data-tab="connections"]').getAttribute('aria-current')).toBe('page');
  });

  it('opens the invitation of a pending link once, and the circle of a circle address', async () => {
    const { page } = await signedInPage('/language');
    await page.evaluate((token) => localStorage.setItem('op.link.pending', token), TOKEN);
    await page.goto(`${harness.pageOrigin}/`);
    await waitForPath(page, `/join/${TOKEN}`);
    // Back on the tabs, the same pending link is not opened again.
    await page.goBack();
    await waitForPath(page, '/');
    await page.getByText('Play together in VR').waitFor();
    await page.waitForTimeout(300);
    expect(pathOf(page)).toBe('/');

    await page.evaluate(() => localStorage.removeItem('op.link.pending'));
    await page.goto(`${harness.pageOrigin}/connections?circle=%20c-42%20`);
    await waitForPath(page, '/circle/c-42');
  });
});

describe('account standing', () => {
  const BAN = {
    id: 'ban-7',
    reason: 'SpamOrScam',
    bannedUtc: '2030-01-01T10:00:00',
    permanent: false,
    endsUtc: '2030-02-01T10:00:00',
    appealable: true,
  };

  it('lays the suspension over every screen, takes an appeal and goes once the ban is lifted', async () => {
    const { page, player, errors } = await signedInPage('/', (p) =>
      harness.backend.control('PUT', `/players/${p.playerId}/standing`, { kind: 'suspended', ban: BAN }),
    );
    const sheet = page.getByTestId('standing-suspended');
    await sheet.getByText('Your account is suspended').waitFor();
    await sheet.getByText('Reason: Spam or a scam').waitFor();

    // It came by itself: the focus is on the sheet, named by its title, not on a control of it.
    await page.getByRole('button', { name: 'Check again' }).waitFor();
    expect(await hasFocus(page.getByRole('dialog', { name: 'Your account is suspended' }))).toBe(true);
    // Modal to the keyboard: Tab goes round inside the sheet, never into the tab bar behind it,
    // and Enter there opens no other screen.
    expect(await page.evaluate(() => document.getElementById('root')?.hasAttribute('inert'))).toBe(true);
    for (let press = 0; press < 12; press += 1) {
      await page.keyboard.press(press % 4 === 3 ? 'Shift+Tab' : 'Tab');
      const inside = await page.evaluate(() => document.activeElement?.closest('[data-testid="standing-suspended"]') !== null);
      expect(inside).toBe(true);
    }
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    expect(pathOf(page)).toBe('/');

    // Over every screen a signed-in member can reach, whether it loads anything or not.
    for (const path of ['/language', '/notifications', '/connections', `/join/${TOKEN}`]) {
      await page.goto(`${harness.pageOrigin}${path}`);
      await waitForPath(page, path);
      await sheet.getByText('Your account is suspended').waitFor();
    }

    await sheet.getByLabel('Your appeal').fill('  It was my cousin.  ');
    await sheet.getByRole('button', { name: 'Send appeal' }).click();
    await sheet.getByText(/^Your appeal, sent /).waitFor();
    await sheet.getByText('It was my cousin.').waitFor();
    const appeals = await requestsTo(harness, 'POST', '/api/mobile/standing/appeal');
    expect(appeals.map((a) => a.body)).toEqual([{ banId: 'ban-7', text: 'It was my cousin.', locale: 'en' }]);

    // Still suspended: checking again shows no error of its own.
    await sheet.getByRole('button', { name: 'Check again' }).click();
    await page.waitForTimeout(300);
    expect(await sheet.getByRole('alert').count()).toBe(0);
    await sheet.getByText('Your appeal, sent', { exact: false }).waitFor();

    await harness.backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'good' });
    await sheet.getByRole('button', { name: 'Check again' }).click();
    await sheet.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => localStorage.getItem('op.account.standing'))).toBeNull();
    expect(errors).toEqual([]);
  });

  it('shows a ban whose optional fields have the wrong types, also after a reload', async () => {
    const malformed = { ...BAN, reasonText: { en: 'Spam' }, appeal: true, endsUtc: 1_900_000_000 };
    const { page, errors } = await signedInPage('/', (p) =>
      harness.backend.control('PUT', `/players/${p.playerId}/standing`, { kind: 'suspended', ban: malformed }),
    );
    const sheet = page.getByTestId('standing-suspended');
    for (let load = 0; load < 2; load += 1) {
      await sheet.getByText('Reason: Spam or a scam').waitFor();
      // No appeal record came, so the form is offered.
      await sheet.getByRole('button', { name: 'Send appeal' }).waitFor();
      expect(await page.getByTestId('root-error').count()).toBe(0);
      await page.reload();
    }
    expect(errors).toEqual([]);
  });

  it('shows the gone dialog and starts over with nothing of the member left on the device', async () => {
    const { page, player } = await signedInPage('/', (p) =>
      harness.backend.control('PUT', `/players/${p.playerId}/standing`, { kind: 'gone', supportEmail: 'help@vantory.test' }),
    );
    const dialog = page.getByTestId('standing-gone');
    await dialog.getByText('This account no longer exists').waitFor();
    await dialog.getByText(/write to help@vantory\.test before you continue/).waitFor();
    // It came by itself: a Return the member meant for something else must not clear the device,
    // so the focus is on the dialog, and Tab reaches its button.
    const gone = page.getByRole('dialog', { name: 'This account no longer exists' });
    expect(await hasFocus(gone)).toBe(true);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    expect(await hasFocus(gone.getByRole('button', { name: 'Clear and start over' }))).toBe(true);
    // What an earlier, healthier session of this member left: the bond and the member caches.
    await page.evaluate((playerId) => {
      const cache = JSON.stringify({ playerId, savedAt: 1, items: [] });
      localStorage.setItem('op.organism.owner', playerId);
      localStorage.setItem('op.organism.valence', '1.2');
      localStorage.setItem('op.organism.bondSynced', '1.1');
      localStorage.setItem('op.connections', cache);
      localStorage.setItem('op.circles', cache);
    }, player.playerId);
    const before = await storedKeys(page);
    await dialog.getByRole('button', { name: 'Clear and start over' }).click();
    await waitForPath(page, '/onboarding/welcome');
    await page.getByText('Find your people.').waitFor();
    await dialog.waitFor({ state: 'detached' });

    const after = await storedKeys(page);
    // As after the identity tab's log-out, only what belongs to the device stays: its own
    // locale, the pending link, and the code-signing keys the backend lists for everyone.
    const kept = ['op.locale.device', 'op.link.pending'];
    // Written afresh by the signed-out start that the reload makes: a new install id.
    const fresh = ['op.device.id'];
    const shared = ['op.barcode-keys'];
    expect(
      Object.keys(after).filter((key) => key.startsWith('op.') && !kept.includes(key) && !fresh.includes(key) && !shared.includes(key)),
    ).toEqual([]);
    expect(after['op.device.id']).not.toBe(before['op.device.id']);
    const held = (keys: Record<string, string>) => Object.fromEntries(kept.filter((key) => key in keys).map((key) => [key, keys[key]]));
    expect(Object.keys(held(before))).toContain('op.locale.device');
    expect(held(after)).toEqual(held(before));
  });
});

describe('a screen whose code fails to load', () => {
  it('shows the error screen, whose way back leads on once the code can be fetched again', async () => {
    const { page } = await signedInPage('/language');
    const onward = page.getByRole('button', { name: "Let's go" });
    await onward.waitFor();
    let failing = true;
    await page.route('**/assets/*.js', (route) => (failing ? route.abort() : route.continue()));
    await onward.click();
    await page.getByTestId('root-error').waitFor();
    failing = false;
    await page.getByRole('button', { name: 'Back' }).click();
    await page.getByText('Play together in VR').waitFor();
    expect(pathOf(page)).toBe('/');
  });
});
