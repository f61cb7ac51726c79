import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, startSignedIn, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

interface Player {
  playerId: string;
  token: string;
  nickname: string;
}

interface Logged {
  method: string;
  path: string;
  query: Record<string, string>;
  body: unknown;
}

// Oldest first, as they happened; the list shows them newest first.
const NOTIFICATIONS = [
  { id: 'n-request', kind: 'ConnectionRequest', title: 'Ada wants to connect', data: { connectionId: 'conn-1' } },
  { id: 'n-meet', kind: 'MeetRequested', title: 'Ada asks to meet', data: { targetKind: 'Meet', targetId: 'meet-1', connectionId: 'conn-1' } },
  { id: 'n-match', kind: 'OrvantanceFound', title: 'You orvantate with someone', data: { orvantanceId: 'orv-1' } },
  { id: 'n-chat', kind: 'TalkChatDirect', title: 'Ada wrote to you', body: 'Are you around?', data: { targetKind: 'Connection', targetId: 'conn-1', mode: 'Audio' } },
  { id: 'n-nearby', kind: 'NearbyAlert', title: 'Ada is nearby' },
];

/** A member with a session stored on this device, so the client starts signed in. */
async function signedInPage(): Promise<{ page: Page; errors: string[]; player: Player }> {
  const player = (await harness.backend.control('POST', '/players', { nickname: 'Bruno' })) as Player;
  await harness.backend.control('POST', `/players/${player.playerId}/notifications`, NOTIFICATIONS);
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, player);
  return { page, errors, player };
}

const rows = (page: Page) => page.locator('button[data-unread]');

async function titles(page: Page): Promise<string[]> {
  // A row's first text is its title.
  return rows(page).evaluateAll((els) => els.map((el) => el.querySelector('span > span')?.textContent ?? ''));
}

async function listRequests(): Promise<Logged[]> {
  const log = (await harness.backend.control('GET', '/requests')) as Logged[];
  return log.filter((r) => r.method === 'GET' && r.path === '/api/mobile/notifications');
}

async function openList(page: Page): Promise<void> {
  await page.goto(`${harness.pageOrigin}/notifications`);
  await page.getByRole('heading', { name: 'Notifications' }).waitFor();
  await rows(page).first().waitFor();
}

describe('notifications screen', () => {
  it('lists by filter group and marks all read', async () => {
    const { page, errors, player } = await signedInPage();
    await openList(page);
    expect(await titles(page)).toEqual([
      'Ada is nearby',
      'Ada wrote to you',
      'You orvantate with someone',
      'Ada asks to meet',
      'Ada wants to connect',
    ]);
    expect(await page.getByText('Are you around?').count()).toBe(1);
    expect(await rows(page).evaluateAll((els) => els.map((el) => el.getAttribute('data-unread')))).toEqual(Array(5).fill('true'));

    await page.getByRole('radio', { name: 'Real life' }).click();
    await page.waitForFunction(() => document.querySelectorAll('button[data-unread]').length === 2);
    expect(await titles(page)).toEqual(['Ada is nearby', 'Ada asks to meet']);
    await page.getByRole('radio', { name: 'Talk' }).click();
    await page.waitForFunction(() => document.querySelectorAll('button[data-unread]').length === 1);
    expect(await titles(page)).toEqual(['Ada wrote to you']);
    const filtered = (await listRequests()).filter((r) => r.query.kinds !== undefined);
    expect(filtered.map((r) => r.query.kinds?.split(',').length)).toEqual([8, 8]);
    expect(filtered[0]?.query.kinds).toContain('NearbyAlert');
    expect(filtered[1]?.query.kinds).toContain('TalkChatDirect');

    // Back on all: the provider's list as it is, without another fetch.
    const before = (await listRequests()).length;
    await page.getByRole('radio', { name: 'All' }).click();
    await page.waitForFunction(() => document.querySelectorAll('button[data-unread]').length === 5);
    expect((await listRequests()).length).toBe(before);

    await page.getByRole('button', { name: 'Mark all as read' }).click();
    await page.getByRole('button', { name: 'Mark all as read' }).waitFor({ state: 'detached' });
    expect(await rows(page).evaluateAll((els) => els.map((el) => el.getAttribute('data-unread')))).toEqual(Array(5).fill('false'));
    const counts = (await harness.backend.control('GET', `/players/${player.playerId}/notifications`)) as Array<{ readUtc: string | null }>;
    expect(counts.every((n) => n.readUtc !== null)).toBe(true);
    expect(errors).toEqual([]);
  });

  it.each([
    ['the meet before its connection', 'Ada asks to meet', '/meet/meet-1', ''],
    ['a chat in an unknown mode as text', 'Ada wrote to you', '/talk/conversation', '?kind=Connection&id=conn-1&mode=Text'],
    ['a nearby alert at the nearby screen', 'Ada is nearby', '/nearby', ''],
  ])('opens %s, marking it read first', async (_case, title, path, search) => {
    const { page, player } = await signedInPage();
    await openList(page);
    await rows(page).filter({ hasText: title }).click();
    await waitForPath(page, path);
    expect(new URL(page.url()).search).toBe(search);
    const read = (await harness.backend.control('GET', '/requests')) as Logged[];
    const id = NOTIFICATIONS.find((n) => n.title === title)?.id;
    expect(read.filter((r) => r.path === '/api/mobile/notifications/read').map((r) => r.body)).toEqual([{ ids: [id] }]);
    const stored = (await harness.backend.control('GET', `/players/${player.playerId}/notifications`)) as Array<{ id: string; readUtc: string | null }>;
    expect(stored.find((n) => n.id === id)?.readUtc).not.toBeNull();
  });

  it('opens the notification even when marking it read fails', async () => {
    const { page } = await signedInPage();
    await openList(page);
    await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/mobile/notifications/read', status: 500 });
    await rows(page).filter({ hasText: 'You orvantate with someone' }).click();
    await waitForPath(page, '/orvantance/open/orv-1');
  });

  it('draws a page of a runaway list at a time, and refuses an answer too large to take', async () => {
    const { page, errors } = await signedInPage();
    const many = Array.from({ length: 20_000 }, (_, i) => ({
      id: `flood-${i}`,
      kind: 'ConnectionRequest',
      category: 'connections',
      title: `Flood ${i} wants to connect`,
      createdUtc: '2025-01-01T00:00:00Z',
      readUtc: null,
    }));
    let answer = JSON.stringify({ items: many, nextCursor: null, unread: many.length, unreadRealLife: 0 });
    await page.route(
      (url) => url.pathname === '/api/mobile/notifications',
      (route) => route.fulfill({ status: 200, contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: answer }),
    );
    await openList(page);
    await page.getByText('Flood 49 wants to connect').waitFor();
    expect(await rows(page).count()).toBe(50);
    await page.getByRole('button', { name: 'Show more' }).click();
    await page.getByText('Flood 99 wants to connect').waitFor();
    expect(await rows(page).count()).toBe(100);

    // A title of 50 MB: the answer is refused whole, and the page goes on answering.
    answer = JSON.stringify({ items: [{ ...many[0], id: 'huge', title: 'H'.repeat(50 * 1024 * 1024) }], nextCursor: null, unread: 1, unreadRealLife: 0 });
    await page.reload();
    await page.getByText('Notifications could not be loaded.').waitFor({ timeout: 30_000 });
    expect(await page.evaluate(() => document.body.textContent?.includes('HHHH') ?? false)).toBe(false);
    // Later answers are small: the test's own 50 MB hand-over to the browser, not the page, is what
    // took long on a busy machine.
    answer = JSON.stringify({ items: [], nextCursor: null, unread: 0, unreadRealLife: 0 });
    await page.getByRole('radio', { name: 'Talk' }).click();
    await page.getByRole('radio', { name: 'Talk', checked: true }).waitFor();
    expect(errors).toEqual([]);
  }, 120_000);
});
