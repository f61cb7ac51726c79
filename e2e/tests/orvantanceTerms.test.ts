import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, requestsTo, startSignedIn, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

interface Member {
  playerId: string;
  token: string;
  nickname: string;
  identityIds: string[];
}

async function member(nickname: string, identities: string[]): Promise<Member> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as Omit<Member, 'identityIds'>;
  const made = (await harness.backend.control(
    'PUT',
    `/players/${player.playerId}/identities`,
    identities.map((name, i) => ({ nickname: name, isDefault: i === 0 })),
  )) as Array<{ id: string }>;
  return { ...player, identityIds: made.map((i) => i.id) };
}

async function signedIn(who: Member): Promise<{ page: Page; errors: string[] }> {
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, who);
  return { page, errors };
}

async function seedTerm(kind: string, name: string, parentIds: string[] = []): Promise<string> {
  return ((await harness.backend.control('POST', '/terms', { kind, names: [{ name, locale: 'en' }], parentIds })) as { id: string }).id;
}

async function memberCall(who: Member, method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(`${harness.backend.origin}/api/mobile${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${who.token}` },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
  return res.status === 204 ? undefined : res.json();
}

interface Listed {
  termId: string;
  name: string;
  direction?: string;
  weight?: number;
}

async function listOf(who: Member, kind: string): Promise<Listed[]> {
  const query = new URLSearchParams({ scopeKind: 'Member', scopeId: who.playerId, kind, locale: 'en' });
  return ((await memberCall(who, 'GET', `/orvantance/terms?${query}`)) as { resolved: Listed[] }).resolved;
}

async function list(who: Member, kind: string, termIds: string[]): Promise<void> {
  const entries = termIds.map((termId) => ({ termId, mode: 'Add' }));
  await memberCall(who, 'PUT', '/orvantance/terms', { scopeKind: 'Member', scopeId: who.playerId, kind, locale: 'en', entries });
}

async function eventually<T>(read: () => Promise<T>, check: (value: T) => boolean): Promise<T> {
  const deadline = Date.now() + 8_000;
  for (;;) {
    const value = await read();
    if (check(value) || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

describe('a match on a shared skill', () => {
  it('is answered by one member as one identity and by the other as all, and both see the same reveal', async () => {
    const ann = await member('Ann', ['Ann', 'Annie']);
    const bo = await member('Bo', ['Bo', 'Bo at work']);
    const guitar = await seedTerm('Skill', 'Guitar');
    await list(ann, 'Skill', [guitar]);
    await list(bo, 'Skill', [guitar]);
    const { id } = (await harness.backend.control('POST', '/orvantance/matches', {
      playerIds: [ann.playerId, bo.playerId],
      strength: 80,
      contextKind: 'Circle',
      contextName: 'Choir',
      engines: [{ key: 'Skills', direction: 'mine', facet: 'Work' }],
      reveal: [{ engine: 'Skills', facet: 'Work', direction: 'low', items: [{ kind: 'term', args: { termId: guitar, lowDirection: 'Need', highDirection: 'Offer' } }] }],
    })) as { id: string };

    const annPage = await signedIn(ann);
    const bob = await signedIn(bo);
    const a = annPage.page;
    const b = bob.page;

    // Ann finds it from the matching tab.
    await a.goto(`${harness.pageOrigin}/orvantance`);
    await a.getByRole('button', { name: /Open orvantances/ }).click();
    await waitForPath(a, '/orvantance/open');
    await a.getByRole('button', { name: /Bo.*Choir · Strong/ }).click();
    await waitForPath(a, `/orvantance/open/${id}`);
    await a.getByText('Skills · you need what they offer · Work').waitFor();
    await button(a, 'Annie').click();
    await button(a, 'Yes, connect').click();
    await a.getByText('You said yes. Nothing happens unless Bo does too.').waitFor();

    await b.goto(`${harness.pageOrigin}/orvantance/open/${id}`);
    await b.getByRole('heading', { name: 'Annie' }).waitFor();
    await b.getByText('Skills · they need what you offer · Work').waitFor();
    await button(b, 'All my identities').click();
    await button(b, 'Yes, connect').click();
    await b.getByText('You are connected.').waitFor();
    await button(b, 'See why you orvantate').click();
    await b.getByText('Waiting for Annie.').waitFor();

    await a.reload();
    await a.getByText('You are connected.').waitFor();
    await button(a, 'See why you orvantate').click();
    // Both asked: the same button now opens the reveal.
    await eventually(
      async () => (await harness.backend.control('GET', `/orvantance/matches/${id}`)) as { sides: Array<{ askedReveal: boolean }> },
      (m) => m.sides.every((s) => s.askedReveal),
    );
    await a.getByRole('button', { name: 'See why you orvantate', disabled: false }).click();
    await waitForPath(a, `/orvantance/reveal/${id}`);
    await a.getByRole('heading', { name: 'Why you orvantate' }).waitFor();
    await a.getByText('Guitar · Need').waitFor();

    await b.reload();
    await button(b, 'See why you orvantate').click();
    await waitForPath(b, `/orvantance/reveal/${id}`);
    await b.getByText('Guitar · Offer').waitFor();
    const cards = async (page: Page) => (await page.locator('[data-engine]').allTextContents()).map((text) => text.replace(/·.*$/, ''));
    expect(await cards(a)).toEqual(await cards(b));
    expect([...annPage.errors, ...bob.errors]).toEqual([]);
  }, 90_000);
});

describe('coming back to the matching screens', () => {
  it('shows the pages of open matches and the tab as they were left, and loads the tab again in place', async () => {
    const ann = await member('Ann', ['Ann']);
    const bo = await member('Bo', ['Bo']);
    for (let i = 0; i < 51; i += 1) {
      await harness.backend.control('POST', '/orvantance/matches', { playerIds: [ann.playerId, bo.playerId], strength: 60, contextKind: 'Circle', contextName: `Circle ${i}` });
    }
    const { page, errors } = await signedIn(ann);
    await page.goto(`${harness.pageOrigin}/orvantance`);
    await page.getByRole('button', { name: /Open orvantances/ }).click();
    await waitForPath(page, '/orvantance/open');
    const rows = page.getByRole('button', { name: /^Bo/ });
    await expect.poll(() => rows.count()).toBe(50);
    await button(page, 'Show more').click();
    await expect.poll(() => rows.count()).toBe(51);
    await page.getByRole('button', { name: /Circle 0 ·/ }).click();
    await page.getByRole('heading', { name: 'Bo' }).waitFor();
    const lists = async () => (await requestsTo(harness, 'GET', '/api/mobile/orvantance')).length;
    const listed = await lists();

    await button(page, 'Back').click();
    await waitForPath(page, '/orvantance/open');
    await expect.poll(() => rows.count()).toBe(51);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await lists()).toBe(listed);

    // Back on the tab, its rows stand while their settings load again.
    await harness.backend.control('POST', '/orvantance/delays', { call: 'load', ms: 1_000, times: 1 });
    const loads = async () => (await requestsTo(harness, 'GET', '/api/mobile/orvantance/settings')).length;
    const before = await loads();
    await button(page, 'Back').click();
    await waitForPath(page, '/orvantance');
    await page.getByRole('button', { name: /Open orvantances/ }).waitFor({ timeout: 500 });
    await expect.poll(loads).toBe(before + 1);
    expect(errors).toEqual([]);
  }, 60_000);
});

describe('skills and interests', () => {
  it('adds a skill with a direction and an interest with a weight, creates a term, and removes one with terms below it', async () => {
    const rosa = await member('Rosa', ['Rosa']);
    const music = await seedTerm('Skill', 'Music');
    const strings = await seedTerm('Skill', 'Strings', [music]);
    const guitar = await seedTerm('Skill', 'Guitar', [strings]);
    await seedTerm('Interest', 'Chess');
    const { page, errors } = await signedIn(rosa);

    await page.goto(`${harness.pageOrigin}/orvantance/skills`);
    const search = page.getByRole('textbox', { name: 'Search or create skills' });
    await search.fill('gui');
    await page.getByRole('button', { name: /^Guitar/ }).click();
    const guitarCard = page.locator(`[data-term="${guitar}"]`);
    await guitarCard.getByRole('radio', { name: 'Both', checked: true }).waitFor();
    await guitarCard.getByRole('radio', { name: 'Offer' }).click();
    await guitarCard.getByRole('radio', { name: 'Offer', checked: true }).waitFor();

    await search.fill('music');
    await page.getByRole('button', { name: /^Music/ }).click();
    const musicCard = page.locator(`[data-term="${music}"]`);
    await musicCard.waitFor();
    await guitarCard.getByText('under Music').waitFor();

    // A new term, typed and sent with the search key.
    await search.fill('Lutherie');
    await page.getByRole('button', { name: 'Create "Lutherie"' }).waitFor();
    await search.press('Enter');
    await page.locator('[data-term]', { hasText: 'Lutherie' }).waitFor();
    expect((await listOf(rosa, 'Skill')).map((e) => [e.name, e.direction])).toEqual([
      ['Guitar', 'Offer'],
      ['Music', 'Both'],
      ['Lutherie', 'Both'],
    ]);

    await musicCard.getByRole('button', { name: 'Remove' }).click();
    await musicCard.getByText('Also remove everything under "Music"?').waitFor();
    await musicCard.getByRole('button', { name: 'All of them' }).click();
    await guitarCard.waitFor({ state: 'detached' });
    expect((await listOf(rosa, 'Skill')).map((e) => e.name)).toEqual(['Lutherie']);

    await page.goto(`${harness.pageOrigin}/orvantance/interests`);
    await page.getByRole('textbox', { name: 'Search or create interests' }).fill('che');
    await page.getByRole('button', { name: /^Chess/ }).click();
    const chess = page.locator('[data-term]', { hasText: 'Chess' });
    await chess.getByRole('button', { name: 'How much it matters 2' }).click();
    await chess.locator('[aria-pressed="true"]').nth(1).waitFor();
    expect((await eventually(() => listOf(rosa, 'Interest'), (l) => l[0]?.weight === 2)).map((e) => [e.name, e.weight])).toEqual([['Chess', 2]]);

    // The whole vocabulary behind the "everything" chip shows the listed term.
    await page.getByRole('button', { name: 'everything' }).click();
    await page.getByRole('button', { name: /^Chess.*in your list/ }).waitFor();
    expect(errors).toEqual([]);
  }, 90_000);
});
