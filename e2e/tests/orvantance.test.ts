import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { circleMembership, signedInMember, type MatchingPlayer } from '../support/matching.ts';
import { injectFault } from '../support/faults.ts';
import { freshPage, pathOf, startSignedIn, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

interface OwnEngine {
  state?: string;
  notifyLevel?: string;
}

interface OwnValues {
  threshold: string | null;
  notifyLevel: string | null;
  engines: Record<string, OwnEngine>;
}

const signedInPage = () => signedInMember(harness);

async function ownValues(player: MatchingPlayer): Promise<Record<string, OwnValues>> {
  return ((await harness.backend.control('GET', `/players/${player.playerId}/orvantance`)) as { scopes: Record<string, OwnValues> }).scopes;
}

const chip = (page: Page, name: string) => page.getByRole('button', { name, exact: true });
const engineRow = (page: Page, key: string) => page.locator(`[data-engine="${key}"]`);

async function waitPressed(target: Locator): Promise<void> {
  await target.and(target.page().locator('[aria-pressed="true"]')).waitFor();
}

async function waitChecked(group: Locator, name: string): Promise<void> {
  await group.getByRole('radio', { name, exact: true, checked: true }).waitFor();
}

describe('matching settings', () => {
  it('switches an engine off for the account, lets the identity inherit, override and inherit again, and sets the levels', async () => {
    const { page, errors, player, identityId } = await signedInPage();
    await harness.backend.control('PUT', `/players/${player.playerId}/orvantance`, { openCount: 120 });
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await page.getByRole('heading', { name: 'Orvantance' }).waitFor();
    await waitPressed(chip(page, 'Bruno'));
    // The overview: open matches, then one row per engine with the birth-chart row after Interests.
    expect(await page.getByTestId('open-count').textContent()).toBe('99');
    const rows = await page.locator('button[data-engine], button:has-text("From your birth chart")').allTextContents();
    expect(rows.map((text) => text.replace(/\s+/g, ' '))).toEqual([
      'Skillsadd skills',
      'Interestsadd interests',
      'From your birth chart4 engines',
      'Degrees of separation',
      'Contactsverify your number first',
      'MusicNot available yet',
    ]);

    await page.getByRole('button', { name: 'Orvantance settings' }).click();
    await waitForPath(page, '/orvantance/settings');
    expect(new URL(page.url()).searchParams.get('scopeId')).toBe(identityId);
    await page.getByRole('heading', { name: 'Orvantance settings' }).waitFor();

    // The account: no inherit option, the engine's inherited default shows as its own "On".
    await chip(page, 'account defaults').click();
    await waitPressed(chip(page, 'account defaults'));
    const separation = engineRow(page, 'Separation');
    await separation.getByRole('button', { name: /Degrees of separation/ }).click();
    const state = separation.getByRole('radiogroup', { name: 'Degrees of separation', exact: true });
    await waitChecked(state, 'On');
    expect(await state.getByRole('radio').allTextContents()).toEqual(['On', 'Off']);
    await state.getByRole('radio', { name: 'Off' }).click();
    await waitChecked(state, 'Off');
    await separation.getByText('Off', { exact: true }).first().waitFor();
    expect((await ownValues(player))[`Member|${player.playerId}`]?.engines.Separation).toEqual({ state: 'off' });

    // The identity inherits the account's off.
    await chip(page, 'Bruno').click();
    await waitPressed(chip(page, 'Bruno'));
    await separation.getByRole('button', { name: /Degrees of separation/ }).click();
    await waitChecked(state, 'Same as account');
    expect(await separation.getByRole('button', { name: /Degrees of separation/ }).textContent()).toContain('Off');

    // Its own on overrides it...
    await state.getByRole('radio', { name: 'On' }).click();
    await waitChecked(state, 'On');
    await separation.getByText('On · In-app').waitFor();
    expect((await ownValues(player))[`Identity|${identityId}`]?.engines.Separation).toEqual({ state: 'on' });

    // ...and "Same as account" drops it again.
    await state.getByRole('radio', { name: 'Same as account' }).click();
    await waitChecked(state, 'Same as account');
    await separation.getByText('On · In-app').waitFor({ state: 'detached' });
    expect((await ownValues(player))[`Identity|${identityId}`]?.engines.Separation).toEqual({});

    // The identity's own trigger and notification levels.
    await page.getByRole('button', { name: /^Orvantance trigger/ }).click();
    await page.getByRole('radio', { name: 'Strong' }).click();
    await page.getByRole('button', { name: 'Orvantance trigger Strong' }).waitFor();
    const notifications = page.getByRole('radiogroup', { name: 'Notifications', exact: true });
    await page.getByRole('button', { name: /^Notifications/ }).click();
    await notifications.getByRole('radio', { name: 'System' }).click();
    await page.getByRole('button', { name: 'Notifications System' }).waitFor();
    expect((await ownValues(player))[`Identity|${identityId}`]).toMatchObject({ threshold: 'High', notifyLevel: 'Immediately' });
    expect((await ownValues(player))[`Member|${player.playerId}`]).toMatchObject({ threshold: null, notifyLevel: null });

    // Choosing the level that is already chosen only closes the list.
    const before = ((await harness.backend.control('GET', '/requests')) as unknown[]).length;
    await page.getByRole('button', { name: 'Notifications System' }).click();
    await notifications.getByRole('radio', { name: 'System' }).click();
    await notifications.waitFor({ state: 'detached' });
    expect(((await harness.backend.control('GET', '/requests')) as unknown[]).length).toBe(before);
    expect(errors).toEqual([]);
  });

  it('opens the circle matching from a circle membership, where the membership inherits its identity', async () => {
    const { page, errors, player, identityId } = await signedInPage();
    const membershipId = await circleMembership(harness, player, identityId, 'Choir');
    const query = new URLSearchParams({ scopeKind: 'CircleMembership', membershipId, identityId, name: 'Choir' });

    await page.goto(`${harness.pageOrigin}/orvantance/circle?${query}`);
    await page.getByRole('heading', { name: 'Circle orvantance' }).waitFor();
    await page.getByText('Choir', { exact: true }).waitFor();
    await waitPressed(chip(page, 'Circle'));
    await engineRow(page, 'Separation').waitFor();
    const loads = ((await harness.backend.control('GET', '/requests')) as Array<{ path: string; query: Record<string, string> }>).filter(
      (r) => r.path === '/api/mobile/orvantance/settings',
    );
    expect(loads.at(-1)?.query).toEqual({ scope: 'CircleMembership', id: membershipId });

    // An engine opened from the circle keeps the circle on its way.
    await engineRow(page, 'Separation').click();
    await page.waitForFunction(() => window.location.pathname === '/orvantance/separation');
    expect(Object.fromEntries(new URL(page.url()).searchParams)).toEqual({ scopeKind: 'CircleMembership', scopeId: membershipId, membershipId, identityId, name: 'Choir' });
    await page.goBack();
    await page.getByRole('heading', { name: 'Circle orvantance' }).waitFor();

    await page.getByRole('button', { name: 'Circle orvantance settings' }).click();
    await waitForPath(page, '/orvantance/settings');
    await page.getByRole('heading', { name: 'Circle orvantance settings' }).waitFor();
    const separation = engineRow(page, 'Separation');
    await separation.getByRole('button', { name: /Degrees of separation/ }).click();
    await waitChecked(separation.getByRole('radiogroup', { name: 'Degrees of separation', exact: true }), 'Same as this identity');

    // The identity chip shows the identity used in the circle; choosing it moves the scope there.
    await chip(page, 'Bruno').click();
    await waitPressed(chip(page, 'Bruno'));
    await separation.getByRole('button', { name: /Degrees of separation/ }).click();
    await waitChecked(separation.getByRole('radiogroup', { name: 'Degrees of separation', exact: true }), 'Same as account');
    expect(pathOf(page)).toBe('/orvantance/settings');
    expect(errors).toEqual([]);
  });
});

describe('the scope chips of an identity the backend does not know yet', () => {
  it('draw its chip dimmed, as every chip that cannot be chosen', async () => {
    const player = (await harness.backend.control('POST', '/players', { nickname: 'Rosa' })) as MatchingPlayer;
    // No list arrives, so the placeholder made from the nickname stays the selected identity.
    await injectFault(harness, 'GET', '/api/mobile/identities', 'unavailable');
    const { page, errors } = await freshPage(harness);
    await startSignedIn(page, player);
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await waitPressed(chip(page, 'account defaults'));
    const looks = await chip(page, 'Rosa').evaluate((button) => ({ opacity: getComputedStyle(button).opacity, cursor: getComputedStyle(button).cursor }));
    expect(looks).toEqual({ opacity: '0.5', cursor: 'default' });
    expect(await chip(page, 'account defaults').evaluate((button) => getComputedStyle(button).opacity)).toBe('1');
    expect(errors).toEqual([]);
  });
});

describe('the matching area when its code does not arrive', () => {
  it('shows an error with a way back to where the member came from', async () => {
    const { page, errors } = await signedInPage();
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await page.getByRole('heading', { name: 'Orvantance' }).waitFor();
    await page.route(/\/assets\/settings-[^/]*\.js$/, (route) => route.abort());
    await page.getByRole('button', { name: 'Orvantance settings' }).click();
    await page.getByTestId('root-error').waitFor();
    await page.getByRole('button', { name: 'Back' }).click();
    await page.getByRole('heading', { name: 'Orvantance' }).waitFor();
    expect(pathOf(page)).toBe('/orvantance');
    expect(errors).toEqual([]);
  });
});

describe('matching settings by keyboard', () => {
  it('keeps the focus in the row that was chosen in, so the next Tab goes on from there', async () => {
    const { page, errors, player } = await signedInPage();
    await page.goto(`${harness.pageOrigin}/orvantance/settings?scopeKind=Member&scopeId=${player.playerId}`);
    const trigger = page.getByRole('button', { name: /^Orvantance trigger/ });
    await trigger.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('radio', { name: 'Strong' }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('button', { name: 'Orvantance trigger Strong' }).waitFor();
    expect(await trigger.evaluate((head) => head === document.activeElement)).toBe(true);

    // An engine's options stay open while its save is out; the pressed one keeps the focus.
    await harness.backend.control('POST', '/orvantance/delays', { call: 'save', ms: 400, times: 1 });
    const separation = engineRow(page, 'Separation');
    await separation.getByRole('button', { name: /Degrees of separation/ }).click();
    const off = separation.getByRole('radiogroup', { name: 'Degrees of separation', exact: true }).getByRole('radio', { name: 'Off' });
    await off.focus();
    await page.keyboard.press('Enter');
    await waitChecked(separation.getByRole('radiogroup', { name: 'Degrees of separation', exact: true }), 'Off');
    expect(await off.evaluate((option) => option === document.activeElement)).toBe(true);
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('[data-engine]')?.getAttribute('data-engine'))).toBe('Separation');
    expect(errors).toEqual([]);
  });
  it('keeps the focus on a scope chip chosen by keyboard while the view changes to that scope', async () => {
    const { page, errors } = await signedInPage();
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await waitPressed(chip(page, 'Bruno'));
    await chip(page, 'account defaults').focus();
    await page.keyboard.press('Enter');
    await waitPressed(chip(page, 'account defaults'));
    await engineRow(page, 'Separation').waitFor();
    expect(await chip(page, 'account defaults').evaluate((button) => button === document.activeElement)).toBe(true);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await waitPressed(chip(page, 'Bruno'));
    await engineRow(page, 'Separation').waitFor();
    expect(await chip(page, 'Bruno').evaluate((button) => button === document.activeElement)).toBe(true);
    expect(errors).toEqual([]);
  });
});

describe('where the matching tab leads', () => {
  it('has a way back from every screen its buttons open', async () => {
    const { page, errors, player } = await signedInPage();
    await harness.backend.control('PUT', `/players/${player.playerId}/orvantance`, { openCount: 2 });
    await page.goto(`${harness.pageOrigin}/orvantance`);
    const tab = page.getByRole('heading', { name: 'Orvantance' });
    await tab.waitFor();
    await page.getByTestId('open-count').waitFor();
    const opens = [
      page.getByRole('button', { name: 'Help' }),
      page.getByRole('button', { name: /^Open orvantances/ }),
      engineRow(page, 'Separation'),
      page.getByRole('button', { name: /^From your birth chart/ }),
      page.getByRole('button', { name: 'Orvantance settings' }),
    ];
    for (const open of opens) {
      await open.click();
      await page.waitForFunction(() => window.location.pathname !== '/orvantance');
      await page.getByRole('button', { name: 'Back' }).first().click();
      await tab.waitFor();
      expect(pathOf(page)).toBe('/orvantance');
    }
    expect(errors).toEqual([]);
  });
  it('goes back one screen on a double press of Back, not out of the app', async () => {
    const { page, errors } = await signedInPage();
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await page.getByRole('heading', { name: 'Orvantance' }).waitFor();
    await page.getByRole('button', { name: 'Orvantance settings' }).click();
    await page.getByRole('heading', { name: 'Orvantance settings' }).waitFor();
    await page.getByRole('button', { name: 'Back' }).dblclick();
    await page.getByRole('heading', { name: 'Orvantance' }).waitFor();
    // A second step back would only show once the page had gone on to it.
    await page.waitForTimeout(500);
    expect(page.url()).toBe(`${harness.pageOrigin}/orvantance`);
    expect(errors).toEqual([]);
  });
});
