import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startHarness, type Harness } from '../support/harness.ts';
import { freshPage, pathOf, requestsTo, waitForPath } from '../support/onboarding.ts';

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.stop());
beforeEach(() => harness.backend.control('POST', '/reset'));

const TOKEN = 'Invite_Token-0123456789';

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
    const pings = await requestsTo(harness, 'POST', '/api/mobile/ping');
    const deviceId = await page.evaluate(() => localStorage.getItem('op.device.id'));
    expect(pings.map((p) => p.body)).toEqual([{ deviceId }, { deviceId }]);
  });

  it('takes a signed-in member from the onboarding and a guarded address to the Connect hub', async () => {
    const { page, errors } = await signedInPage('/onboarding/welcome');
    await waitForPath(page, '/');
    await page.getByText('Play together in VR').waitFor();
    await expectOpensAt(page, '/language');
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
    await page.getByRole('button', { name: 'Notifications (99+)' }).waitFor();
    expect(await page.getByTestId('real-life-badge').innerText()).toBe('3');

    await page.getByRole('button', { name: 'Connections' }).click();
    await waitForPath(page, '/connections');
    expect(await page.locator('[data-tab="connections"]').getAttribute('aria-current')).toBe('page');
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

    await page.goto(`${harness.pageOrigin}/language`);
    await sheet.waitFor();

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

  it('shows the gone dialog and starts over with nothing of the session left', async () => {
    const { page } = await signedInPage('/', (p) =>
      harness.backend.control('PUT', `/players/${p.playerId}/standing`, { kind: 'gone', supportEmail: 'help@vantory.test' }),
    );
    const dialog = page.getByTestId('standing-gone');
    await dialog.getByText('This account no longer exists').waitFor();
    await dialog.getByText(/write to help@vantory\.test before you continue/).waitFor();
    await dialog.getByRole('button', { name: 'Clear and start over' }).click();
    await waitForPath(page, '/onboarding/welcome');
    await page.getByText('Find your people.').waitFor();
    await dialog.waitFor({ state: 'detached' });
    const left = await page.evaluate(() =>
      ['op.player.id', 'op.auth.token', 'op.auth.issuedAt', 'op.player.nickname', 'op.account.standing', 'op.identities.v1'].filter(
        (key) => localStorage.getItem(key) !== null,
      ),
    );
    expect(left).toEqual([]);
  });
});
