import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { circleMembership, signedInMember } from '../support/matching.ts';
import { pathOf, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

const signedInPage = () => signedInMember(harness);

const charts = (setUp: boolean) =>
  ['Astrology', 'FourPillars', 'Jyotish', 'HumanDesign'].map((key) => ({ key, group: 'birthChart', isSetUp: setUp, inputs: ['birthChart'] }));

describe('readings and engine screens', () => {
  it('opens the birth-chart list, one chart and its reading with the summary and the focus groups', async () => {
    const { page, errors, player } = await signedInPage();
    await harness.backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: [{ key: 'Separation', group: 'graph' }, ...charts(true)] });
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await page.getByRole('button', { name: /From your birth chart/ }).click();
    await waitForPath(page, '/orvantance/birth-chart');
    await page.getByRole('heading', { name: 'From your birth chart' }).waitFor();
    const rows = page.locator('button[data-engine]');
    await rows.first().waitFor();
    expect(await rows.allTextContents()).toEqual(['Western AstrologyFriendship', 'Chinese AstrologyFriendship', 'Indian AstrologyFriendship', 'Human DesignFriendship']);

    await page.locator('button[data-engine="Jyotish"]').click();
    await waitForPath(page, '/orvantance/chart/Jyotish');
    await page.getByRole('heading', { name: 'Indian Astrology' }).waitFor();
    // The summary lines stand under the title, one a line.
    const caption = page.getByText('Janma nakshatra Rohini');
    await caption.waitFor();
    expect(await caption.innerText()).toBe('Janma nakshatra Rohini\nChandra in Vrishabha (Taurus)\nSimha (Leo) lagna');
    await page.getByRole('heading', { name: 'Today', level: 2 }).waitFor();
    expect(await page.getByRole('heading', { level: 2 }).allTextContents()).toEqual(['Today', 'This week', 'This month', 'Coming up', 'Your chart']);
    const today = page.getByRole('region', { name: 'Today' });
    expect(await today.getByRole('heading', { level: 3 }).allTextContents()).toEqual(['Family', 'The sky today']);
    await today.getByText("Today's nakshatra Hasta is Sadhana tara from your janma nakshatra.").waitFor();
    await page.getByRole('region', { name: 'Your chart' }).getByText('Lagna in Simha (Leo).').waitFor();

    // Back to the list and into another chart: each engine has its own reading.
    await page.goBack();
    await waitForPath(page, '/orvantance/birth-chart');
    await page.locator('button[data-engine="HumanDesign"]').click();
    const summary = page.getByText('Profile 2/4 Hermit Opportunist');
    await summary.waitFor();
    expect(await summary.innerText()).toBe('Generator\nProfile 2/4 Hermit Opportunist\nSacral authority');
    expect(errors).toEqual([]);
  });

  it('asks a member without a birth time for it, with the way to the account page', async () => {
    const { page, errors, player } = await signedInPage();
    await harness.backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: charts(false) });
    await page.goto(`${harness.pageOrigin}/orvantance/birth-chart`);
    await page.locator('button[data-engine="Astrology"]').click();
    await waitForPath(page, '/orvantance/chart/Astrology');
    await page.getByText('add your birth time and place', { exact: true }).waitFor();
    expect(await page.getByRole('heading', { level: 2 }).count()).toBe(0);
    await page.getByRole('link', { name: 'Add your birth time and place in your account' }).click();
    await waitForPath(page, '/account');
    expect(pathOf(page)).toBe('/account');
    expect(errors).toEqual([]);
  });

  it('shows the separation counts in four boxes with the circle counts', async () => {
    const { page, errors, player, identityId } = await signedInPage();
    const membershipId = await circleMembership(harness, player, identityId, 'Choir');
    await harness.backend.control('PUT', `/players/${player.playerId}/orvantance/separation`, {
      first: 4,
      second: 19,
      third: 52,
      fourth: null,
      circles: { [membershipId]: { first: 2, second: 5 } },
    });
    const query = new URLSearchParams({ scopeKind: 'CircleMembership', scopeId: membershipId, membershipId, identityId, name: 'Choir' });
    await page.goto(`${harness.pageOrigin}/orvantance/separation?${query}`);
    await page.getByRole('heading', { name: 'Degrees of separation' }).waitFor();
    await page.getByText('2 and 5 of them are in this circle.').waitFor();
    expect(await page.locator('[data-box]').allInnerTexts()).toEqual(['4\none step away', '19\ntwo steps away', '52\nthree steps away', '0\nfour steps away']);
    await page.getByText("Counted from your account's connections, and the same whichever identity you use.").waitFor();
    expect(await page.getByRole('button', { name: 'Circle', exact: true }).count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
