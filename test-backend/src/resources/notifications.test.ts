import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

interface Player {
  playerId: string;
  token: string;
}

const newPlayer = () => harness.controlJson<Player>('POST', '/players', {});

const call = (player: Player, path: string, init: { method?: string; body?: unknown } = {}) =>
  harness.call(init.method ?? 'GET', `/api/mobile/notifications${path}`, player.token, init.body);

const add = (player: Player, records: unknown) => harness.control('POST', `/players/${player.playerId}/notifications`, records);
const ids = (body: Record<string, unknown>) => (body.items as Array<{ id: string }>).map((n) => n.id);

describe('notifications resource', () => {
  it('pages newest first by the last id seen, filtered by kinds and unread', async () => {
    const player = await newPlayer();
    await add(player, [
      { id: 'a', kind: 'ConnectionRequest' },
      { id: 'b', kind: 'MeetRequested', read: true },
      { id: 'c', kind: 'NearbyAlert' },
      { id: 'd', kind: 'TalkChatDirect' },
    ]);
    const first = await call(player, '?locale=en&limit=2');
    expect(first.body).toMatchObject({ nextCursor: 'c', unread: 3, unreadRealLife: 1 });
    expect(ids(first.body)).toEqual(['d', 'c']);
    const second = await call(player, '?locale=en&limit=2&after=c');
    expect(ids(second.body)).toEqual(['b', 'a']);
    expect(second.body.nextCursor).toBeNull();

    expect(ids((await call(player, '?kinds=MeetRequested,NearbyAlert')).body)).toEqual(['c', 'b']);
    expect(ids((await call(player, '?kinds=MeetRequested,NearbyAlert&unread=true')).body)).toEqual(['c']);
    expect((await call(player, '?after=zzz')).status).toBe(400);
  });

  it("marks read by ids or all, never touching another player's notifications", async () => {
    const [anna, bruno] = [await newPlayer(), await newPlayer()];
    await add(anna, [{ id: 'a1', kind: 'CircleNearby' }, { id: 'a2', kind: 'ConnectionRequest' }]);
    await add(bruno, { id: 'b1', kind: 'ConnectionRequest' });

    expect((await call(anna, '/read', { method: 'POST', body: { ids: ['a1', 'b1'] } })).body).toEqual({ unread: 1, unreadRealLife: 0 });
    expect((await call(bruno, '/counts')).body).toEqual({ unread: 1, unreadRealLife: 0 });
    expect((await call(anna, '/read', { method: 'POST', body: { all: true } })).body).toEqual({ unread: 0, unreadRealLife: 0 });
    expect((await call(anna, '/read', { method: 'POST', body: { ids: [] } })).status).toBe(400);
  });

  it('answers the counts a test fixed, switchable between two calls, until it lets go', async () => {
    const player = await newPlayer();
    await add(player, { kind: 'ConnectionRequest' });
    const fix = (counts: unknown) => harness.control('PUT', `/players/${player.playerId}/notification-counts`, counts);
    await fix({ unread: 3, unreadRealLife: 1 });
    expect((await call(player, '/counts')).body).toEqual({ unread: 3, unreadRealLife: 1 });
    await fix({ unread: 4 });
    expect((await call(player, '/counts')).body).toEqual({ unread: 4, unreadRealLife: 0 });
    await harness.control('DELETE', `/players/${player.playerId}/notification-counts`);
    expect((await call(player, '/counts')).body).toEqual({ unread: 1, unreadRealLife: 0 });
  });
});
