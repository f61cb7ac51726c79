import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchConnections } from '../api/connections.ts';
import { fileReport } from '../api/reports.ts';
import { overlapping, useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { endSessionEra, retireToken } from '../state/answerGuard.ts';
import { ConnectionsProvider, useConnections } from './connections.tsx';
import { signIn, socialSession } from '../test/testSocialSession.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

beforeEach(() => {
  localStorage.clear();
  signIn(null);
});

function players<N extends string[]>(...nicknames: N): Promise<{ [K in keyof N]: TestPlayer }> {
  return Promise.all(nicknames.map((nickname) => backend.createPlayer({ nickname }))) as Promise<{ [K in keyof N]: TestPlayer }>;
}

async function connect(player: TestPlayer, other: TestPlayer, status = 'Accepted'): Promise<string> {
  const answer = (await backend.control('POST', '/connections', {
    playerId: player.playerId,
    otherPlayerId: other.playerId,
    otherIdentity: { id: `id-${other.nickname}`, nickname: other.nickname },
    status,
    initiatedBy: other.playerId,
  })) as { id: string };
  return answer.id;
}

/** Renders the store and keeps every rendered list, so a flash of wrong data is caught too. */
function renderStore() {
  const seen: Array<{ player: string | null; ids: string[] }> = [];
  const wrapper = ({ children }: { children?: ReactNode }) => <ConnectionsProvider>{children}</ConnectionsProvider>;
  const hook = renderHook(
    () => {
      const store = useConnections();
      seen.push({ player: socialSession.current.playerId, ids: store.items.map((c) => c.id) });
      return store;
    },
    { wrapper },
  );
  return { ...hook, seen };
}

describe('ConnectionsProvider', () => {
  it('never shows one player the list or the cache of another', async () => {
    const [alice, bob, carol] = await players('alice', 'bobby', 'carol');
    const aliceOnly = await connect(alice, carol);
    const bobOnly = await connect(bob, carol);

    signIn(alice);
    const { result, rerender, seen } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([aliceOnly]));

    // Alice's answer is slow; Bob signs in before it arrives, over Alice's stored cache.
    const late = { id: 'late-for-alice', status: 'Accepted', createdUtc: '2026-01-01T00:00:00', updatedUtc: '2026-01-01T00:00:00' };
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', delay: 300, times: 1, body: { items: [late] } });
    void result.current.refresh();
    signIn(null);
    rerender();
    expect(result.current).toMatchObject({ ready: true, items: [] });
    signIn(bob);
    rerender();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([bobOnly]));
    await new Promise((resolve) => setTimeout(resolve, 400));

    const bobSaw = seen.filter((s) => s.player === bob.playerId).flatMap((s) => s.ids);
    expect(new Set(bobSaw)).toEqual(new Set([bobOnly]));
    expect(result.current.items.map((c) => c.id)).toEqual([bobOnly]);

    // Back as Alice with the backend down: the one cache slot now holds Bob's list, which she never sees.
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 503, body: { error: 'down' } });
    const mark = seen.length;
    signIn(alice);
    rerender();
    await waitFor(() => expect(result.current.error).toBe('down'));
    expect(result.current).toMatchObject({ ready: true, items: [] });
    expect(seen.slice(mark).flatMap((s) => s.ids)).toEqual([]);
  });

  it('applies no list answer of a sign-in session that has ended, also for the same player', async () => {
    const [alice, bob] = await players('alice', 'bobby');
    const kept = await connect(alice, bob);
    signIn(alice);
    const { result, rerender } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([kept]));

    const late = { id: 'late', status: 'Accepted', createdUtc: '2026-01-01T00:00:00', updatedUtc: '2026-01-01T00:00:00' };
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', delay: 200, times: 1, body: { items: [late] } });
    await backend.canned({ method: 'POST', path: `/api/mobile/connections/${kept}/block`, delay: 200, times: 1, body: {} });
    const refreshing = result.current.refresh();
    const blocking = result.current.block(kept);
    await waitFor(() => expect(result.current.refreshing).toBe(true));
    // Signed out and in again before the answers land: a new token, the same player.
    endSessionEra();
    signIn({ ...alice, token: `${alice.token}-renewed` });
    rerender();
    await act(async () => {
      await Promise.all([refreshing, blocking]);
    });
    expect(result.current.items).toMatchObject([{ id: kept, status: 'Accepted' }]);
    expect(result.current.refreshing).toBe(false);
    expect(JSON.parse(localStorage.getItem('op.connections') ?? '{}').items).toMatchObject([{ id: kept, status: 'Accepted' }]);
  });

  it('asks nothing and keeps no list from a refresh or a change started once the log-out has begun', async () => {
    const [alice, bob] = await players('alice', 'bobby');
    const kept = await connect(alice, bob);
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([kept]));
    const before = (await backend.requests()).length;
    // The log-out has begun: the session is over and its token retired, while the sign-in
    // store still holds the token (its secret store may take its time to delete it).
    endSessionEra();
    retireToken(alice.token);
    localStorage.removeItem('op.connections');
    await act(async () => {
      await result.current.refresh();
      await result.current.block(kept).catch(() => undefined);
    });
    expect((await backend.requests()).slice(before)).toEqual([]);
    expect(localStorage.getItem('op.connections')).toBeNull();
  });

  it('never lets a list asked for before an accept landed undo it, and reads the list again instead', async () => {
    const [alice, bob] = await players('alice', 'bobby');
    const pending = await connect(alice, bob, 'Pending');
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items).toMatchObject([{ id: pending, status: 'Pending' }]));
    // The list is made before the accept reaches the backend, and answers after it.
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', handle: 'beforeDelay', delay: 300, times: 1 });
    let refreshing!: Promise<void>;
    act(() => {
      refreshing = result.current.refresh();
    });
    await waitFor(async () => expect((await backend.requests()).filter((c) => c.method === 'GET').length).toBe(2));
    await act(async () => {
      await result.current.accept(pending);
      await refreshing;
    });
    expect(result.current.items).toMatchObject([{ id: pending, status: 'Accepted' }]);
    expect(JSON.parse(localStorage.getItem('op.connections') ?? '{}').items).toMatchObject([{ id: pending, status: 'Accepted' }]);
    expect((await backend.requests()).filter((c) => c.method === 'GET').length).toBe(3);
  });

  it('adds a record repeated on the next page once, and a refresh goes back to the first page', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const others = [];
    for (let i = 0; i < 51; i += 1) others.push(await backend.createPlayer({ nickname: `other${i}` }));
    for (const other of others) await connect(alice, other);

    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items).toHaveLength(50));
    expect(result.current.hasMore).toBe(true);
    const [first] = result.current.items;
    const { items: lastPage } = await fetchConnections(alice.token, { after: result.current.items[49]?.id as string });

    // The backend's next page repeats a record of the first (it moved while paging).
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/connections',
      times: 1,
      body: { items: [first, ...lastPage, lastPage[0]], nextCursor: null },
    });
    await act(() => result.current.loadMore());
    expect(result.current.items).toHaveLength(51);
    expect(result.current.items.filter((c) => c.id === first?.id)).toHaveLength(1);
    expect(result.current.hasMore).toBe(false);

    await act(() => result.current.refresh());
    expect(result.current.items).toHaveLength(50);
  });

  it('keeps one page sequence when a further page or an older first page lands after a refresh', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const record = (id: string) => ({ id, status: 'Accepted', createdUtc: '2026-01-01T00:00:00', updatedUtc: '2026-01-01T00:00:00' });
    const page = (ids: string[], nextCursor: string | null, delay = 0) =>
      backend.canned({ method: 'GET', path: '/api/mobile/connections', times: 1, delay, body: { items: ids.map(record), nextCursor } });
    await page(['first'], 'cursor-1');
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual(['first']));

    // Page 2 of the old sequence is slow; a refresh lands its new first page before it.
    await page(['old-page-2'], null, 300);
    await page(['fresh'], 'cursor-2');
    await act(() => overlapping(() => result.current.loadMore(), () => result.current.refresh()));
    expect(result.current.items.map((c) => c.id)).toEqual(['fresh']);
    expect(result.current).toMatchObject({ hasMore: true, loadingMore: false, error: null });

    // An older refresh that answers last does not replace the newer first page either.
    await page(['older-first'], null, 300);
    await page(['newest'], 'cursor-3');
    await act(() => overlapping(() => result.current.refresh(), () => result.current.refresh()));
    expect(result.current.items.map((c) => c.id)).toEqual(['newest']);

    // The next further page continues the sequence shown.
    await page(['page-2'], null);
    await act(() => result.current.loadMore());
    expect(result.current.items.map((c) => c.id)).toEqual(['newest', 'page-2']);
    const calls = (await backend.requests()).filter((c) => c.path === '/api/mobile/connections');
    expect(calls.map((c) => c.query.after ?? null)).toEqual([null, 'cursor-1', null, null, null, 'cursor-3']);
  });

  it('reads a stored list entry by entry, so an odd one kept by an earlier version shows as missing or is left out', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const kept = { id: 'c1', status: 'Accepted', otherPlayerId: 'p2', other: { id: 'i2', nickname: { first: 'Bo' }, imageUrl: 7 }, createdUtc: '2026-01-01T00:00:00Z', updatedUtc: '2026-01-01T00:00:00Z' };
    localStorage.setItem('op.connections', JSON.stringify({ playerId: alice.playerId, savedAt: 1, items: [null, 'c0', { status: 'Accepted' }, kept, { ...kept, status: 'Blocked' }] }));
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 503, body: { error: 'down' } });
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.error).toBe('down'));
    expect(result.current.items).toEqual([{ ...kept, initiatedByMe: false, blockedByMe: false, other: { id: 'i2', nickname: '', imageUrl: null } }]);
  });

  it('refuses to write as a placeholder identity but still removes', async () => {
    const [alice, bob, carol] = await players('alice', 'bobby', 'carol');
    const pending = await connect(alice, bob, 'Pending');
    const other = await connect(alice, carol);

    signIn(alice, 'local-abc12345');
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items).toHaveLength(2));
    expect(result.current.canWrite).toBe(false);
    await expect(result.current.accept(pending)).rejects.toMatchObject({ kind: 'client', code: 'identity_not_synced', status: undefined });
    await act(() => result.current.remove(other));
    expect(result.current.items.map((c) => c.id)).toEqual([pending]);
    const calls = await backend.requests();
    expect(calls.some((c) => c.path.endsWith('/accept'))).toBe(false);
  });

  it('refuses writes without a token as not signed in', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    socialSession.current = { playerId: alice.playerId, token: null, selectedIdentityId: 'identity-1' };
    const { result } = renderStore();
    await waitFor(() => expect(result.current.ready).toBe(true));
    for (const action of [() => result.current.accept('x'), () => result.current.block('x'), () => result.current.load('x')]) {
      await expect(action()).rejects.toMatchObject({ kind: 'client', status: 401, code: 'not_authenticated' });
    }
    expect(await backend.requests()).toEqual([]);
  });

  it('moves an accepted request to the front without its tags, and keeps a blocked one in place', async () => {
    const [alice, bob, carol] = await players('alice', 'bobby', 'carol');
    const pending = await connect(alice, bob, 'Pending');
    const other = await connect(alice, carol);
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([other, pending]));

    let accepted: Awaited<ReturnType<typeof result.current.accept>> | undefined;
    await act(async () => {
      accepted = await result.current.accept(pending);
    });
    expect(accepted?.tags).toHaveLength(2);
    expect(result.current.items.map((c) => c.id)).toEqual([pending, other]);
    expect(result.current.items[0]).toMatchObject({ status: 'Accepted' });
    expect(result.current.items[0]).not.toHaveProperty('tags');

    await act(() => result.current.block(other));
    expect(result.current.items[1]).toMatchObject({ id: other, status: 'Blocked', blockedByMe: true });
    const cached = JSON.parse(localStorage.getItem('op.connections') ?? '{}');
    expect(cached).toMatchObject({ playerId: alice.playerId, items: [{ id: pending }, { id: other, status: 'Blocked' }] });
  });
});

describe('connection API', () => {
  it('asks for the list without a query when none is given', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    // The address as the client hands it over: the platform's fetch drops a bare `?` before
    // the request line is written, so only here would one show.
    const sent = vi.spyOn(globalThis, 'fetch');
    expect(await fetchConnections(alice.token)).toEqual({ items: [], nextCursor: null });
    await fetchConnections(alice.token, { limit: 50, after: 'a b' }).catch(() => undefined);
    expect(sent.mock.calls.map(([address]) => String(address))).toEqual([
      `${backend.origin}/api/mobile/connections`,
      `${backend.origin}/api/mobile/connections?after=a+b&limit=50`,
    ]);
    sent.mockRestore();
    // And the request lines as the backend received them.
    const calls = await backend.requests();
    expect(calls.map((c) => c.url)).toEqual(['/api/mobile/connections', '/api/mobile/connections?after=a+b&limit=50']);
    expect(calls[1]?.query).toEqual({ limit: '50', after: 'a b' });
  });

  it('files a report with a block, leaving out empty details and a placeholder reporter', async () => {
    const [alice, bob] = await players('alice', 'bobby');
    const id = await connect(alice, bob);
    const filed = await fileReport(alice.token, {
      connectionId: id,
      identityId: 'local-abc12345',
      reason: 'SpamOrScam',
      details: '   ',
      potentiallyCriminal: false,
      locale: 'de',
    });
    expect(filed.createdUtc).toMatch(/Z$/);
    const [call] = await backend.requests();
    expect(call?.body).toEqual({
      connectionId: id,
      reporterIdentityId: null,
      reason: 'SpamOrScam',
      potentiallyCriminal: false,
      blocked: true,
      locale: 'de',
      context: 'connection',
    });
  });
});
