import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { overlapping, useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { READS_AFTER_WRITES } from '../state/answerGuard.ts';
import { COUNT_POLL_MS, NotificationsProvider, useNotifications } from './notifications.tsx';
import { onSync } from '../platform/storage.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

// The session as the sign-in store would give it; each test signs in whom it needs.
const session = vi.hoisted(() => ({
  current: { status: 'signedIn', playerId: null as string | null, token: null as string | null },
}));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => session.current }));
vi.mock('../i18n/index.ts', () => ({ useTranslation: () => ({ locale: 'de' }) }));

const backend = useTestBackend(target);

let visibility: DocumentVisibilityState = 'visible';
function showPage(state: DocumentVisibilityState): void {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

const bumps: string[] = [];
let stopListening: Array<() => void> = [];

beforeEach(() => {
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  // Only the poll's interval is faked: the calls to the backend need real time.
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  bumps.length = 0;
  stopListening = [onSync('connections', () => bumps.push('connections')), onSync('circles', () => bumps.push('circles'))];
});
afterEach(() => {
  stopListening.forEach((stop) => stop());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function signIn(player: TestPlayer | null): void {
  session.current = player
    ? { status: 'signedIn', playerId: player.playerId, token: player.token }
    : { status: 'signedOut', playerId: null, token: null };
}

const wrapper = ({ children }: { children?: ReactNode }) => <NotificationsProvider>{children}</NotificationsProvider>;

async function addNotifications(player: TestPlayer, records: unknown[]): Promise<void> {
  await backend.control('POST', `/players/${player.playerId}/notifications`, records);
}

async function setCounts(player: TestPlayer, unread: number, unreadRealLife = 0): Promise<void> {
  await backend.control('PUT', `/players/${player.playerId}/notification-counts`, { unread, unreadRealLife });
}

async function calls(path: string) {
  return (await backend.requests()).filter((call) => call.path === path);
}

// Testing Library's waitFor polls with setInterval, which these tests fake; this waits in real time.
async function waitFor(check: () => void, timeoutMs = 3_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      check();
      return;
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

/** A member with two unread notifications, shown by the provider. */
async function twoUnread() {
  const player = await backend.createPlayer();
  signIn(player);
  await addNotifications(player, [
    { id: 'n1', kind: 'ConnectionRequest' },
    { id: 'n2', kind: 'ConnectionAccepted' },
  ]);
  const view = renderHook(() => useNotifications(), { wrapper });
  await waitFor(() => expect(view.result.current.counts.unread).toBe(2));
  return view;
}

async function poll(): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(COUNT_POLL_MS);
  });
}

describe('NotificationsProvider', () => {
  it('loads the first page in the member language and bumps the social lists only when the poll sees a rise', async () => {
    const player = await backend.createPlayer();
    signIn(player);
    await addNotifications(player, [{ kind: 'ConnectionRequest', title: 'Anna' }]);
    await setCounts(player, 3);
    const { result } = renderHook(() => useNotifications(), { wrapper });

    await waitFor(() => expect(result.current.items).toHaveLength(1));
    expect(result.current.counts).toEqual({ unread: 3, unreadRealLife: 0 });
    const [first] = await calls('/api/mobile/notifications');
    expect(first).toMatchObject({ query: { locale: 'de', limit: '50' } });
    // A rise seen by the first page is no news to the lists.
    expect(bumps).toEqual([]);

    await setCounts(player, 4);
    await poll();
    await waitFor(() => expect(result.current.counts.unread).toBe(4));
    expect(bumps).toEqual(['connections', 'circles']);

    await setCounts(player, 2);
    await poll();
    await waitFor(() => expect(result.current.counts.unread).toBe(2));
    await setCounts(player, 2, 1);
    await poll();
    await waitFor(() => expect(result.current.counts.unreadRealLife).toBe(1));
    // Falling is nothing; the real-life count rising on its own is news again.
    expect(bumps).toEqual(['connections', 'circles', 'connections', 'circles']);
  });

  it('asks for no counts while the page is hidden, and at once when it shows again', async () => {
    const player = await backend.createPlayer();
    signIn(player);
    showPage('hidden');
    const { result } = renderHook(() => useNotifications(), { wrapper });
    await waitFor(() => expect(result.current.items).toEqual([]));
    await poll();
    await poll();
    expect(await calls('/api/mobile/notifications/counts')).toHaveLength(0);

    await setCounts(player, 1);
    act(() => showPage('visible'));
    await waitFor(() => expect(result.current.counts.unread).toBe(1));
    expect(await calls('/api/mobile/notifications/counts')).toHaveLength(1);
  });

  it("shows another player's sign-in nothing of the last one until its own first page arrives", async () => {
    const anna = await backend.createPlayer({ nickname: 'Anna' });
    const bruno = await backend.createPlayer({ nickname: 'Bruno' });
    await addNotifications(anna, [{ kind: 'CircleAdded', title: 'For Anna' }]);
    signIn(anna);
    const { result, rerender } = renderHook(() => useNotifications(), { wrapper });
    await waitFor(() => expect(result.current.counts.unread).toBe(1));

    await backend.canned({
      method: 'GET',
      path: '/api/mobile/notifications',
      delay: 300,
      body: { items: [{ id: 'b1', kind: 'CircleAdded', title: 'For Bruno', createdUtc: '2026-01-01T10:00:00' }], nextCursor: null, unread: 5, unreadRealLife: 0 },
    });
    signIn(null);
    rerender();
    expect(result.current).toMatchObject({ items: null, counts: { unread: 0, unreadRealLife: 0 }, nextCursor: null });
    signIn(bruno);
    rerender();
    expect(result.current).toMatchObject({ items: null, counts: { unread: 0, unreadRealLife: 0 } });
    await waitFor(() => expect(result.current.items?.map((n) => n.title)).toEqual(['For Bruno']));
    expect(result.current.counts.unread).toBe(5);
  });

  it('marks read locally only after the backend agreed, and fails to the caller otherwise', async () => {
    const { result } = await twoUnread();

    await act(() => result.current.markRead(['n1']));
    expect(result.current.counts.unread).toBe(1);
    expect(result.current.items?.find((n) => n.id === 'n1')?.readUtc).not.toBeNull();
    expect(result.current.items?.find((n) => n.id === 'n2')?.readUtc).toBeNull();

    await backend.canned({ method: 'POST', path: '/api/mobile/notifications/read', status: 500 });
    await act(async () => {
      await expect(result.current.markRead()).rejects.toMatchObject({ kind: 'server' });
    });
    expect(result.current.counts.unread).toBe(1);
    expect(result.current.items?.find((n) => n.id === 'n2')?.readUtc).toBeNull();
  });

  it.each([
    ['the first page', '/api/mobile/notifications', 'refresh'],
    ['the counts', '/api/mobile/notifications/counts', 'refreshCounts'],
  ] as const)('never lets %s asked for before a marking as read landed show it unread again', async (_label, path, read) => {
    const { result } = await twoUnread();
    // Made before the marking reaches the backend, and answered after it.
    await backend.canned({ method: 'GET', path, handle: 'beforeDelay', delay: 300, times: 1 });
    const sent = (await calls(path)).length;
    let late!: Promise<void>;
    act(() => {
      late = result.current[read]();
    });
    for (let i = 0; i < 100 && (await calls(path)).length === sent; i += 1) await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    await act(async () => {
      await result.current.markRead(['n1']);
      await late;
    });
    expect(result.current.counts.unread).toBe(1);
    expect(result.current.items?.find((n) => n.id === 'n1')?.readUtc).not.toBeNull();
  });

  it('ends a first load that markings overtook on every read with its last page, marked as they left it', async () => {
    const player = await backend.createPlayer();
    signIn(player);
    const ids = Array.from({ length: READS_AFTER_WRITES }, (_, i) => `n${i}`);
    await addNotifications(player, ids.map((id) => ({ id, kind: 'ConnectionRequest' })));
    // Each first page is read when it is asked for and answered after the marking made meanwhile.
    await backend.canned({ method: 'GET', path: '/api/mobile/notifications', handle: 'beforeDelay', delay: 200, times: READS_AFTER_WRITES });
    const { result } = renderHook(() => useNotifications(), { wrapper });
    for (const [read, id] of ids.entries()) {
      for (let i = 0; i < 200 && (await calls('/api/mobile/notifications')).length <= read; i += 1) {
        await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
      }
      await act(() => result.current.markRead([id]));
    }
    await waitFor(() => expect(result.current.items).not.toBeNull());
    expect(result.current.items?.map((n) => [n.id, n.readUtc !== null]).sort()).toEqual(ids.map((id) => [id, true]));
    expect(result.current).toMatchObject({ counts: { unread: 0 }, refreshing: false, error: null });
  });

  it('fetches one further page at a time and keeps what it holds when a page fails', async () => {
    const player = await backend.createPlayer();
    signIn(player);
    await addNotifications(
      player,
      Array.from({ length: 60 }, (_, i) => ({ id: `n${i}`, kind: 'ConnectionRequest', title: `#${i}` })),
    );
    const { result } = renderHook(() => useNotifications(), { wrapper });
    await waitFor(() => expect(result.current.items).toHaveLength(50));
    expect(result.current.nextCursor).not.toBeNull();

    await act(() => Promise.all([result.current.loadMore(), result.current.loadMore()]));
    expect(result.current.items).toHaveLength(60);
    expect(result.current.nextCursor).toBeNull();
    expect((await calls('/api/mobile/notifications')).filter((c) => 'after' in c.query)).toHaveLength(1);

    await backend.canned({ method: 'GET', path: '/api/mobile/notifications', status: 503 });
    await act(() => result.current.refresh());
    expect(result.current.error).toBe('app.notifications.loadFailed');
    expect(result.current.items).toHaveLength(60);
  });

  it('drops a further page of the sequence before a refresh, and an older first page that answers last', async () => {
    const player = await backend.createPlayer();
    signIn(player);
    const note = (id: string) => ({ id, kind: 'ConnectionRequest', title: id, createdUtc: '2026-01-01T10:00:00' });
    const page = (ids: string[], nextCursor: string | null, delay = 0) =>
      backend.canned({
        method: 'GET',
        path: '/api/mobile/notifications',
        times: 1,
        delay,
        body: { items: ids.map(note), nextCursor, unread: ids.length, unreadRealLife: 0 },
      });
    await page(['first'], 'cursor-1');
    const { result } = renderHook(() => useNotifications(), { wrapper });
    await waitFor(() => expect(result.current.items?.map((n) => n.id)).toEqual(['first']));

    await page(['old-page-2'], null, 300);
    await page(['fresh'], 'cursor-2');
    await act(() => overlapping(() => result.current.loadMore(), () => result.current.refresh()));
    expect(result.current.items?.map((n) => n.id)).toEqual(['fresh']);
    expect(result.current.nextCursor).toBe('cursor-2');

    await page(['older-first'], null, 300);
    await page(['newest'], 'cursor-3');
    await act(() => overlapping(() => result.current.refresh(), () => result.current.refresh()));
    expect(result.current).toMatchObject({ nextCursor: 'cursor-3', error: null });
    expect(result.current.items?.map((n) => n.id)).toEqual(['newest']);

    await page(['page-2'], null);
    await act(() => result.current.loadMore());
    expect(result.current.items?.map((n) => n.id)).toEqual(['newest', 'page-2']);
  });

  it('throws outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useNotifications())).toThrow('useNotifications must be used inside NotificationsProvider');
  });
});
