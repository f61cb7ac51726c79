import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PINNED_BARCODE_KEYS } from '../codes/keySet.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { BEACON_RENEW_MS, ProximityProvider, SESSION_MS, useProximity } from './proximity.tsx';
import { onSync } from '../platform/storage.ts';
import { endSessionEra } from '../state/answerGuard.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const session = vi.hoisted(() => ({
  current: { status: 'signedIn', playerId: null as string | null, token: null as string | null },
  identityId: 'id-Ann',
  connections: { items: [] as unknown[] },
}));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => session.current }));
vi.mock('../state/identity.tsx', () => ({ useIdentity: () => ({ selected: { id: session.identityId, name: 'Ann' } }) }));
vi.mock('../codes/barcodes.tsx', () => ({ useBarcodes: () => ({ keys: PINNED_BARCODE_KEYS }) }));
vi.mock('../connections/connections.tsx', () => ({ useConnections: () => session.connections }));

const backend = useTestBackend(target);
const OFFLINE = 'http://127.0.0.1:1';
let ann: TestPlayer;
let bo: TestPlayer;

const wrapper = ({ children }: { children?: ReactNode }) => <ProximityProvider>{children}</ProximityProvider>;

async function beaconOf(player: TestPlayer, identityId: string): Promise<string> {
  const res = await fetch(`${backend.origin}/api/mobile/proximity/beacon`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${player.token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ identityId, circleId: null }),
  });
  return ((await res.json()) as { payload: string }).payload;
}

async function calls(method: string, path: string) {
  return (await backend.requests()).filter((c) => c.method === method && c.path === path);
}

async function startedSession() {
  const hook = renderHook(() => useProximity(), { wrapper });
  await act(() => hook.result.current.start());
  expect(hook.result.current.active).toBe(true);
  return hook;
}

let bumps: string[] = [];
let stopListening = () => undefined as void;

beforeEach(async () => {
  ann = await backend.createPlayer({ nickname: 'Ann' });
  bo = await backend.createPlayer({ nickname: 'Bo' });
  session.current = { status: 'signedIn', playerId: ann.playerId, token: ann.token };
  session.identityId = 'id-Ann';
  bumps = [];
  stopListening = onSync('connections', () => bumps.push('connections'));
});
afterEach(() => {
  stopListening();
  vi.useRealTimers();
  localStorage.clear();
});

describe('a proximity session', { timeout: 20_000 }, () => {
  it('ends after 15 minutes and issues a fresh beacon every 12', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'], shouldAdvanceTime: true });
    const start = Date.now();
    const { result } = await startedSession();
    const first = result.current.beacon;
    expect(first).toMatch(/^OPP1\./);
    expect(result.current.until).toBeGreaterThanOrEqual(start + SESSION_MS);
    expect(result.current.transports).toEqual([]);

    await act(() => vi.advanceTimersByTimeAsync(BEACON_RENEW_MS));
    await waitFor(() => expect(result.current.beacon).not.toBe(first));
    expect(await calls('POST', '/api/mobile/proximity/beacon')).toHaveLength(2);

    await act(() => vi.advanceTimersByTimeAsync(SESSION_MS - BEACON_RENEW_MS));
    expect([result.current.active, result.current.beacon, result.current.until, result.current.peers]).toEqual([false, null, null, []]);
  });

  it('does not start for a placeholder identity or without a token', async () => {
    session.identityId = 'local-abcdefgh';
    const { result } = renderHook(() => useProximity(), { wrapper });
    await act(() => result.current.start());
    expect([result.current.active, result.current.error]).toEqual([false, 'errors.generic']);
    expect(await calls('POST', '/api/mobile/proximity/beacon')).toEqual([]);
  });

  it('takes a beacon too long for a QR code as a failed one: nothing starts, and a renewal keeps the last beacon', async () => {
    const huge = { method: 'POST', path: '/api/mobile/proximity/beacon', body: { payload: `OPP1.${'A'.repeat(4000)}.sig` }, times: 1 };
    await backend.canned(huge);
    const { result } = renderHook(() => useProximity(), { wrapper });
    await act(() => result.current.start());
    expect([result.current.active, result.current.beacon, result.current.error]).toEqual([false, null, 'errors.generic']);

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'], shouldAdvanceTime: true });
    await act(() => result.current.start());
    const first = result.current.beacon;
    expect([result.current.active, result.current.error]).toEqual([true, null]);
    await backend.canned(huge);
    await act(() => vi.advanceTimersByTimeAsync(BEACON_RENEW_MS));
    await waitFor(async () => expect(await calls('POST', '/api/mobile/proximity/beacon')).toHaveLength(3));
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect([result.current.active, result.current.beacon]).toEqual([true, first]);
  });

  it('adds someone by their scanned beacon, and refuses one’s own beacon and an identity code', async () => {
    const { result } = await startedSession();
    const theirs = await beaconOf(bo, 'id-Bo');
    await act(async () => expect(await result.current.addPeer(theirs, 'ProximityCode')).toBeNull());
    expect(result.current.peers).toEqual([expect.objectContaining({ source: 'ProximityCode', gone: false, beacon: expect.objectContaining({ playerId: bo.playerId, name: 'Bo' }) })]);
    const own = result.current.beacon as string;
    const code = ((await backend.control('POST', '/barcodes', { playerId: bo.playerId })) as { payload: string }).payload;
    await act(async () => {
      expect(await result.current.addPeer(own, 'ProximityCode')).toBe('malformed');
      expect(await result.current.addPeer(code, 'ProximityCode')).toBe('malformed');
      expect(await result.current.addPeer(`${theirs.slice(0, -4)}AAAA`, 'ProximityCode')).toBe('bad_signature');
    });
    expect(result.current.peers).toHaveLength(1);
  });

  it('confirms at once when online, connects the two once both did, and refreshes the connections', async () => {
    const { result } = await startedSession();
    const theirs = await beaconOf(bo, 'id-Bo');
    await act(() => result.current.addPeer(theirs, 'ProximityCode'));
    const peer = result.current.peers[0]!;
    await act(async () => expect(await result.current.orvantate(peer)).toMatchObject({ status: 'waiting' }));
    expect(result.current.queue).toEqual([expect.objectContaining({ otherPlayerId: bo.playerId, result: expect.objectContaining({ status: 'waiting' }) })]);
    expect(bumps).toEqual(['connections']);
    await waitFor(() => expect(result.current.handshakes).toEqual([expect.objectContaining({ status: 'waiting', name: 'Bo' })]));
  });

  it('says why the handshakes were not fetched again, keeping the list shown, until they are', async () => {
    const { result } = await startedSession();
    const theirs = await beaconOf(bo, 'id-Bo');
    await act(() => result.current.addPeer(theirs, 'ProximityCode'));
    await act(async () => void (await result.current.orvantate(result.current.peers[0]!)));
    const waiting = [expect.objectContaining({ status: 'waiting', name: 'Bo' })];
    await waitFor(() => expect(result.current.handshakes).toEqual(waiting));
    await backend.canned({ method: 'GET', path: '/api/mobile/proximity/handshakes', status: 503, body: { error: 'Resting' }, times: 1 });
    await act(() => result.current.refreshHandshakes());
    expect([result.current.handshakes, result.current.handshakesError]).toEqual([waiting, 'Resting']);
    await act(() => result.current.refreshHandshakes());
    expect([result.current.handshakes, result.current.handshakesError]).toEqual([waiting, null]);
  });
});

describe('the confirmation queue', { timeout: 20_000 }, () => {
  /** Bo's beacon as the session saw it. */
  const theirsOf = (result: { current: { peers: readonly { beacon: { wire: string } }[] } }) => result.current.peers[0]?.beacon.wire ?? '';

  async function queuedOffline() {
    const hook = await startedSession();
    const theirs = await beaconOf(bo, 'id-Bo');
    await act(() => hook.result.current.addPeer(theirs, 'ProximityCode'));
    target.origin = OFFLINE;
    await act(async () => expect(await hook.result.current.orvantate(hook.result.current.peers[0]!)).toBeNull());
    expect(hook.result.current.queue).toEqual([expect.objectContaining({ result: null })]);
    expect(hook.result.current.error).toBeNull();
    return hook;
  }

  it('keeps a confirmation given offline and sends it once the network is back', async () => {
    const { result, rerender } = await queuedOffline();
    // Store changes while still offline do not set off a flush at every turn.
    session.connections = { items: [] };
    rerender();
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    target.origin = backend.origin;
    expect(await calls('POST', '/api/mobile/encounters/proximity')).toEqual([]);
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await waitFor(() => expect(result.current.queue[0]?.result).toMatchObject({ status: 'waiting' }));
    expect(await calls('POST', '/api/mobile/encounters/proximity')).toHaveLength(1);
    const stored = JSON.parse(localStorage.getItem(`op.proximity-queue.${ann.playerId}`) ?? 'null') as { items: unknown[] };
    expect(stored.items).toEqual([expect.objectContaining({ result: expect.objectContaining({ status: 'waiting' }) })]);
  });

  it('shows a confirmation the backend refuses once, sends it no more, and leaves the person free for a new one', async () => {
    const { result, rerender } = await queuedOffline();
    target.origin = backend.origin;
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters/proximity', status: 410, body: { error: 'That beacon has expired.', code: 'beacon_expired' }, times: 1 });
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await waitFor(() => expect(result.current.error).toBe('That beacon has expired.'));
    expect(result.current.queue).toEqual([]);
    expect(JSON.parse(localStorage.getItem(`op.proximity-queue.${ann.playerId}`) ?? 'null').items).toEqual([]);
    // Every later change of the stores used to send it again.
    for (let i = 0; i < 3; i += 1) {
      session.connections = { items: [] };
      rerender();
      act(() => {
        window.dispatchEvent(new Event('online'));
      });
      await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    }
    expect(await calls('POST', '/api/mobile/encounters/proximity')).toHaveLength(1);

    // A later session: the person is there to orvantate with again.
    const theirs = theirsOf(result);
    act(() => result.current.stop());
    await act(() => result.current.start());
    await act(() => result.current.addPeer(theirs, 'ProximityCode'));
    await act(async () => expect(await result.current.orvantate(result.current.peers[0]!)).toMatchObject({ status: 'waiting' }));
  });

  it.each([
    ['401', 401, 'session_ended'],
    ['403 account_suspended', 403, 'account_suspended'],
    ['408', 408, 'timeout'],
    ['429', 429, 'slow_down'],
    ['503', 503, 'down'],
  ])('keeps a confirmation queued through a %s and sends it once the page is back', async (_case, status, code) => {
    const { result } = await queuedOffline();
    target.origin = backend.origin;
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters/proximity', status, body: { error: 'Not now.', code }, times: 1 });
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await waitFor(async () => expect(await calls('POST', '/api/mobile/encounters/proximity')).toHaveLength(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect([result.current.queue.map((e) => e.result), result.current.error]).toEqual([[null], null]);
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await waitFor(() => expect(result.current.queue[0]?.result).toMatchObject({ status: 'waiting' }));
  });

  it('leaves out of a stored queue a refusal an earlier version kept as the person’s result', async () => {
    const refused = { id: 'b:1', mine: 'OPP1.a.b', theirs: 'OPP1.c.d', source: 'ProximityCode', name: 'Bo', otherPlayerId: bo.playerId, queuedAt: '2026-01-01T00:00:00.000Z', result: { status: 'failed', code: 'beacon_expired' } };
    const waiting = { ...refused, id: 'b:2', result: { status: 'waiting' } };
    localStorage.setItem(`op.proximity-queue.${ann.playerId}`, JSON.stringify({ playerId: ann.playerId, savedAt: Date.now(), items: [refused, waiting] }));
    const { result } = renderHook(() => useProximity(), { wrapper });
    await waitFor(() => expect(result.current.queue.map((e) => e.id)).toEqual(['b:2']));
  });

  it('keeps a confirmation answered after the member changed out of the next member’s queue', async () => {
    const { result, rerender } = await startedSession();
    const theirs = await beaconOf(bo, 'id-Bo');
    await act(() => result.current.addPeer(theirs, 'ProximityCode'));
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters/proximity', status: 200, delay: 400, body: { status: 'waiting' }, times: 1 });
    const late = result.current.orvantate(result.current.peers[0]!);
    await waitFor(async () => expect(await calls('POST', '/api/mobile/encounters/proximity')).toHaveLength(1));
    session.current = { status: 'signedIn', playerId: bo.playerId, token: bo.token };
    rerender();
    await act(async () => {
      await late;
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect([result.current.queue, result.current.error]).toEqual([[], null]);
    expect(localStorage.getItem(`op.proximity-queue.${bo.playerId}`)).toBeNull();
    await waitFor(() => expect(JSON.parse(localStorage.getItem(`op.proximity-queue.${ann.playerId}`) ?? '{}').items).toEqual([expect.objectContaining({ otherPlayerId: bo.playerId, result: { status: 'waiting' } })]));
  });

  it.each([
    ['a confirmation sent at once', false],
    ['one that met no network', true],
  ])('writes nothing of the member back for %s answered after the log-out began', async (_label, offlineFirst) => {
    const { result } = offlineFirst ? await queuedOffline() : await startedSession();
    if (!offlineFirst) {
      const theirs = await beaconOf(bo, 'id-Bo');
      await act(() => result.current.addPeer(theirs, 'ProximityCode'));
    }
    target.origin = backend.origin;
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters/proximity', handle: 'beforeDelay', delay: 300, times: 1 });
    const sent = async () => (await calls('POST', '/api/mobile/encounters/proximity')).length;
    const late = offlineFirst ? act(() => void window.dispatchEvent(new Event('online'))) : result.current.orvantate(result.current.peers[0]!);
    await waitFor(async () => expect(await sent()).toBe(1));
    // A log-out's first step: whatever is still on its way for the member lands for nobody;
    // then what the device kept of them goes.
    endSessionEra();
    localStorage.clear();
    await act(async () => {
      await late;
      await new Promise((resolve) => setTimeout(resolve, 400));
    });
    expect(Object.keys(localStorage)).toEqual([]);
  });

  it('keeps each member’s queue apart on one device, and ends the session for the next member', async () => {
    const { rerender, result } = await queuedOffline();
    target.origin = backend.origin;
    session.current = { status: 'signedIn', playerId: bo.playerId, token: bo.token };
    rerender();
    await waitFor(() => expect(result.current.queue).toEqual([]));
    expect([result.current.active, result.current.beacon, result.current.peers]).toEqual([false, null, []]);
    session.current = { status: 'signedIn', playerId: ann.playerId, token: ann.token };
    rerender();
    await waitFor(() => expect(result.current.queue).toHaveLength(1));
  });
});
