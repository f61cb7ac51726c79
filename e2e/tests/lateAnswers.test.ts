// Answers that come back late or out of order: a list asked for before a change landed, and
// saves the backend took in another order than they answered in. What the screen and the
// device's storage end with is what the backend holds.
import type { Page, Response } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { signedInMember } from '../support/matching.ts';
import { freshPage, loggedInAccount, requestsTo, startSignedIn } from '../support/onboarding.ts';

const harness = useHarness();

const button = (page: Page, name: string | RegExp) => page.getByRole('button', { name, exact: typeof name === 'string' });

/** Lets the page take up whatever it was answered before the test looks (a negative cannot be waited for). */
const settled = (page: Page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));

/** The next answer to the call that reaches the page. */
function answerTo(page: Page, method: string, path: string): Promise<Response> {
  return page.waitForResponse((r) => r.request().method() === method && new URL(r.url()).pathname === path, { timeout: 10_000 });
}

async function storedNames(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const state = JSON.parse(localStorage.getItem('op.identities.v1') ?? '{}') as { identities?: Array<{ name?: string }> };
    return (state.identities ?? []).map((identity) => identity.name ?? '').sort();
  });
}

async function shownNames(page: Page): Promise<string[]> {
  const labels = await page.getByRole('button', { name: /^Settings for / }).evaluateAll((found) => found.map((el) => el.getAttribute('aria-label') ?? ''));
  return labels.map((label) => label.replace(/^Settings for /, '')).sort();
}

describe('an identity list asked for before a change landed', () => {
  it.each([
    [
      'an added identity stays',
      '/identity',
      async (page: Page) => {
        await button(page, 'Add identity').click();
        await page.getByRole('textbox', { name: 'Name for this identity' }).fill('Club');
        await button(page, 'Create').click();
        await button(page, 'Settings for Club').waitFor();
      },
      ['Club', 'Nox', 'Work'],
    ],
    [
      'a new name stays',
      '/identity/nox-work',
      async (page: Page) => {
        await page.getByRole('textbox', { name: 'Name' }).fill('Office');
        await button(page, 'Save name').click();
        await page.getByText('Saved.').waitFor();
      },
      ['Nox', 'Office'],
    ],
    [
      'a deleted identity stays deleted',
      '/identity/nox-work',
      async (page: Page) => {
        await button(page, 'Delete this identity').click();
        await page.getByRole('dialog').getByRole('button', { name: 'Delete', exact: true }).click();
        await button(page, 'Settings for Nox').waitFor();
      },
      ['Nox'],
    ],
  ])('never undoes the change: %s', async (_label, path, change, names) => {
    // A secured account: its identity screen lists the identities.
    const member = await loggedInAccount(harness, 'Nox');
    await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [
      { id: 'nox-home', nickname: 'Nox', isDefault: true },
      { id: 'nox-work', nickname: 'Work' },
    ]);
    const { page, errors } = await freshPage(harness);
    await startSignedIn(page, member);
    await page.goto(`${harness.pageOrigin}${path}`);
    await expect.poll(() => storedNames(page)).toEqual(['Nox', 'Work']);

    // The start's list is made before the change reaches the backend, and comes back after it.
    await harness.backend.control('POST', '/canned', { method: 'GET', path: '/api/mobile/identities', handle: 'beforeDelay', delay: 2_500, times: 1 });
    const late = answerTo(page, 'GET', '/api/mobile/identities');
    await page.reload();
    await expect.poll(async () => (await requestsTo(harness, 'GET', '/api/mobile/identities')).length).toBe(2);
    await change(page);
    await late;
    await settled(page);

    expect(await storedNames(page)).toEqual(names);
    const lists = await fetch(`${harness.backend.origin}/api/mobile/identities`, { headers: { Authorization: `Bearer ${member.token}` } });
    expect(((await lists.json()) as Array<{ nickname: string }>).map((i) => i.nickname).sort()).toEqual(names);
    if (path !== '/identity') await page.goto(`${harness.pageOrigin}/identity`);
    await expect.poll(() => shownNames(page)).toEqual(names);
    expect(errors).toEqual([]);
  });
});

describe('matching settings saved twice at once', () => {
  it('shows what the backend holds when the first save reaches it after the second has been answered', async () => {
    const { page, errors, player } = await signedInMember(harness, 'Tove');
    await page.goto(`${harness.pageOrigin}/orvantance/settings?scopeKind=Member&scopeId=${player.playerId}`);
    await page.getByRole('heading', { name: 'Orvantance settings' }).waitFor();
    await button(page, /^Notifications/).waitFor();

    await harness.backend.control('POST', '/canned', { method: 'PUT', path: '/api/mobile/orvantance/settings', handle: 'afterDelay', delay: 1_500, times: 1 });
    const saves = page.waitForResponse(
      (() => {
        let seen = 0;
        return (r: Response) => r.request().method() === 'PUT' && new URL(r.url()).pathname === '/api/mobile/orvantance/settings' && ++seen === 2;
      })(),
      { timeout: 10_000 },
    );
    await button(page, /^Orvantance trigger/).click();
    await page.getByRole('radio', { name: 'Strong' }).click();
    await button(page, /^Notifications/).click();
    await page.getByRole('radiogroup', { name: 'Notifications', exact: true }).getByRole('radio', { name: 'System' }).click();
    await saves;

    const held = ((await harness.backend.control('GET', `/players/${player.playerId}/orvantance`)) as { scopes: Record<string, { threshold: string; notifyLevel: string }> }).scopes[
      `Member|${player.playerId}`
    ];
    expect(held).toMatchObject({ threshold: 'High', notifyLevel: 'Immediately' });
    await settled(page);
    await button(page, 'Orvantance trigger Strong').waitFor({ timeout: 3_000 });
    await button(page, 'Notifications System').waitFor({ timeout: 3_000 });
    expect(await page.getByRole('alert').count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
