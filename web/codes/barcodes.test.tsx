import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PINNED_BARCODE_KEYS } from './keySet.ts';
import { newScanEntry, type ScanEntry } from './queue.ts';
import { verifyBarcode, type VerifiedBarcode } from './verify.ts';
import { useTestBackend, type LoggedCall, type TestPlayer } from '../test/testBackend.ts';
import { socialSession, signIn } from '../test/testSocialSession.ts';
import { BarcodesProvider, useBarcodes } from './barcodes.tsx';
import { CirclesProvider } from '../circles/circles.tsx';
import { ConnectionsProvider } from '../connections/connections.tsx';
import { bumpSyncNow } from '../platform/storage.ts';
import { RETRY_FIRST_MS } from '../state/offlineQueue.ts';
import { endSessionEra, retireToken } from '../state/answerGuard.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

const CONNECT = '/api/mobile/connections/redeem-offline';
const JOIN = '/api/mobile/circles/redeem-offline';

beforeEach(() => {
  localStorage.clear();
  signIn(null);
});

/** Signed in, but without a token: nothing can be sent, so the queue holds still. */
function signInOffline(player: TestPlayer, identityId: string): void {
  socialSession.current = { playerId: player.playerId, token: null, selectedIdentityId: identityId };
}

async function issued(issuer: TestPlayer, fields: Record<string, unknown> = {}): Promise<VerifiedBarcode> {
  const { payload } = (await backend.control('POST', '/barcodes', { playerId: issuer.playerId, ...fields })) as { payload: string };
  const verified = await verifyBarcode(payload, PINNED_BARCODE_KEYS);
  if (!verified.ok) throw new Error(`the test backend issued a code that does not verify: ${verified.problem}`);
  return verified.barcode;
}

/** Entries accepted in an earlier page life, newest first. */
function storeQueue(player: TestPlayer, codes: VerifiedBarcode[], identityId: string): ScanEntry[] {
  const now = Date.now();
  const items = codes.map((code, i) => newScanEntry(code, identityId, new Date(now - 1000 * (i + 1))));
  localStorage.setItem(`op.barcode-queue.${player.playerId}`, JSON.stringify({ playerId: player.playerId, savedAt: now, items }));
  return items;
}

async function redeemCalls(path: string): Promise<LoggedCall[]> {
  return (await backend.requests()).filter((c) => c.method === 'POST' && c.path === path);
}

function sentIds(call: LoggedCall | undefined): string[] {
  const items = (call?.body as { items: Array<{ payload: string }> } | undefined)?.items ?? [];
  return items.map((item) => JSON.parse(Buffer.from(item.payload.split('.')[1] ?? '', 'base64url').toString()).j as string);
}

function renderStore() {
  const seen: Array<{ player: string | null; ids: string[] }> = [];
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <ConnectionsProvider>
      <CirclesProvider>
        <BarcodesProvider>{children}</BarcodesProvider>
      </CirclesProvider>
    </ConnectionsProvider>
  );
  const hook = renderHook(
    () => {
      const store = useBarcodes();
      seen.push({ player: socialSession.current.playerId, ids: store.queue.map((e) => e.id) });
      return store;
    },
    { wrapper },
  );
  return { ...hook, seen };
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 150)));

describe('BarcodesProvider', () => {
  it('redeems 60 queued codes as 50 and then 10, newest first, and asks the list to refresh', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const codes = [];
    for (let i = 0; i < 60; i += 1) codes.push(await issued(mira));
    storeQueue(alice, codes, 'alice-home');

    signIn(alice, 'alice-home');
    const { result } = renderStore();
    await waitFor(() => expect(result.current).toMatchObject({ ready: true, pending: 0, syncing: false }));

    const calls = await redeemCalls(CONNECT);
    expect(calls.map(sentIds)).toEqual([codes.slice(0, 50).map((c) => c.id), codes.slice(50).map((c) => c.id)]);
    // The first code makes the connection; the others find it made.
    expect(result.current.queue.map((e) => e.status)).toEqual(['ok', ...Array(59).fill('already')]);
    expect(new Set(result.current.queue.map((e) => e.connectionId)).size).toBe(1);
    const stored = JSON.parse(localStorage.getItem(`op.barcode-queue.${alice.playerId}`) ?? '{}') as { items: ScanEntry[] };
    expect(stored.items.every((e) => e.status !== 'queued' && e.resolvedAt !== null)).toBe(true);
    // The connections store has taken the new connection up.
    await waitFor(async () => {
      const lists = (await backend.requests()).filter((c) => c.method === 'GET' && c.path === '/api/mobile/connections');
      expect(lists.length).toBeGreaterThanOrEqual(2);
    });
  });

  it('sends a code the backend refused once, and holds back codes it left unanswered until the page is online again', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const identityCodes = [await issued(mira), await issued(mira), await issued(mira)];
    const goneCircle = await issued(mira, { target: 'circle', circleId: 'circle-gone', circleName: 'Gone' });
    storeQueue(alice, [...identityCodes, goneCircle], 'alice-home');
    await backend.control('POST', '/barcodes/redeem-limit', { limit: 1 });

    signIn(alice, 'alice-home');
    const { result } = renderStore();
    await waitFor(() => expect(result.current.queue.map((e) => e.status)).toEqual(['ok', 'queued', 'queued', 'failed']));
    expect(result.current.queue[3]).toMatchObject({ code: 'circle_not_found', error: 'That circle no longer exists.' });

    // Both lists refresh (the flush asks for the connections; a member's ask for both), and
    // every refresh schedules a flush; nothing that was refused or left unanswered goes again.
    await act(async () => bumpSyncNow('connections', 'circles'));
    await settle();
    await act(async () => bumpSyncNow('connections', 'circles'));
    await settle();
    expect((await redeemCalls(CONNECT)).map(sentIds)).toEqual([identityCodes.map((c) => c.id)]);
    expect((await redeemCalls(JOIN)).map(sentIds)).toEqual([[goneCircle.id]]);
    expect(result.current.pending).toBe(2);

    await backend.control('POST', '/barcodes/redeem-limit', { limit: null });
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await waitFor(() => expect(result.current.pending).toBe(0));
    expect((await redeemCalls(CONNECT)).map(sentIds)).toEqual([identityCodes.map((c) => c.id), identityCodes.slice(1).map((c) => c.id)]);
    expect((await redeemCalls(JOIN)).length).toBe(1);
  });

  it('sends again after a send that met no network: on a new code, when a list changes, and after a while, with no word from the browser', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const [first, second, third] = [await issued(mira), await issued(mira), await issued(mira)];
    const drop = () => backend.canned({ method: 'POST', path: CONNECT, drop: true, times: 1 });
    await drop();
    signIn(alice, 'alice-home');
    const { result } = renderStore();
    await waitFor(() => expect(result.current.ready).toBe(true));
    act(() => void result.current.accept(first, 'alice-home'));
    await waitFor(async () => expect(await redeemCalls(CONNECT)).toHaveLength(1));
    await settle();
    expect(result.current.pending).toBe(1);

    // A new code: both go.
    act(() => void result.current.accept(second, 'alice-home'));
    await waitFor(() => expect(result.current.pending).toBe(0));
    expect((await redeemCalls(CONNECT)).map(sentIds).at(-1)).toEqual([second.id, first.id]);

    // A list that changes (the Part's trigger) sends what waits.
    await drop();
    act(() => void result.current.accept(third, 'alice-home'));
    await waitFor(async () => expect(await redeemCalls(CONNECT)).toHaveLength(3));
    await settle();
    expect(result.current.pending).toBe(1);
    await backend.control('POST', '/connections', { playerId: alice.playerId, otherPlayerId: mira.playerId });
    await act(async () => bumpSyncNow('connections'));
    await waitFor(() => expect(result.current.pending).toBe(0));

    // Nothing changes and the browser says nothing: the back-off sends it.
    const fourth = await issued(mira);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    try {
      await drop();
      act(() => void result.current.accept(fourth, 'alice-home'));
      await waitFor(async () => expect(await redeemCalls(CONNECT)).toHaveLength(5));
      await settle();
      expect(result.current.pending).toBe(1);
      await act(() => vi.advanceTimersByTimeAsync(RETRY_FIRST_MS));
      await waitFor(() => expect(result.current.pending).toBe(0));
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps codes queued through a stumbling backend and fails them for good when it refuses the batch', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const code = await issued(mira);
    storeQueue(alice, [code], 'alice-home');
    await backend.canned({ method: 'POST', path: CONNECT, status: 503, times: 1, body: { error: 'Down for a moment' } });
    await backend.canned({ method: 'POST', path: CONNECT, status: 400, times: 1, body: { error: 'That batch is not readable.', code: 'invalid_batch' } });

    signIn(alice, 'alice-home');
    const { result } = renderStore();
    // The 503 leaves the code queued; the list's first load is the change that sends it again,
    // and that time the backend refuses the batch: the code fails with the backend's words.
    await waitFor(() => expect(result.current.queue[0]).toMatchObject({ status: 'failed', code: 'invalid_batch', error: 'That batch is not readable.' }));
    await act(async () => bumpSyncNow('connections'));
    await settle();
    await act(async () => bumpSyncNow('connections'));
    await settle();
    expect(await redeemCalls(CONNECT)).toHaveLength(2);
  });

  it('shows each member only their own queue, one entry per code, and keeps the others stored', async () => {
    const [mira, alice, bob] = [
      await backend.createPlayer({ nickname: 'Mira' }),
      await backend.createPlayer({ nickname: 'Alice' }),
      await backend.createPlayer({ nickname: 'Bob' }),
    ];
    const [aliceCode, one, two] = [await issued(mira), await issued(mira), await issued(mira)];
    storeQueue(alice, [aliceCode], 'alice-home');

    signInOffline(bob, 'bob-home');
    const { result, rerender, seen } = renderStore();
    await waitFor(() => expect(result.current.ready).toBe(true));
    act(() => {
      result.current.accept(one, 'bob-home');
      result.current.accept(two, 'bob-home');
    });
    const first = result.current.queue.find((e) => e.id === one.id);
    await new Promise((resolve) => setTimeout(resolve, 5));
    act(() => {
      result.current.accept(one, 'bob-work');
    });
    expect(result.current.queue.map((e) => [e.id, e.identityId, e.status])).toEqual([
      [one.id, 'bob-work', 'queued'],
      [two.id, 'bob-home', 'queued'],
    ]);
    expect(result.current.queue[0]?.acceptedAt).not.toBe(first?.acceptedAt);
    // A queued entry cannot be cleared.
    act(() => result.current.dismiss(one.id));
    expect(result.current).toMatchObject({ pending: 2 });

    signIn(null);
    rerender();
    expect(result.current).toMatchObject({ ready: true, queue: [], pending: 0 });
    expect(() => result.current.accept(one, 'bob-home')).toThrow('Sign in again to accept.');

    signInOffline(alice, 'alice-home');
    rerender();
    await waitFor(() => expect(result.current.queue.map((e) => e.id)).toEqual([aliceCode.id]));
    expect(seen.filter((s) => s.player === alice.playerId).flatMap((s) => s.ids)).not.toContain(one.id);
    expect(seen.filter((s) => s.player === bob.playerId).flatMap((s) => s.ids)).not.toContain(aliceCode.id);
    expect(JSON.parse(localStorage.getItem(`op.barcode-queue.${bob.playerId}`) ?? '{}').items).toHaveLength(2);
  });

  it('drops a redemption answer that lands after the member signed out, and sends the code again on return', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const code = await issued(mira);
    storeQueue(alice, [code], 'alice-home');
    await backend.canned({ method: 'POST', path: CONNECT, delay: 300, times: 1, body: { results: [{ status: 'ok', connectionId: 'late' }] } });

    signIn(alice, 'alice-home');
    const { result, rerender } = renderStore();
    await waitFor(async () => expect(await redeemCalls(CONNECT)).toHaveLength(1));
    signIn(null);
    rerender();
    await act(() => new Promise((resolve) => setTimeout(resolve, 400)));
    expect(JSON.parse(localStorage.getItem(`op.barcode-queue.${alice.playerId}`) ?? '{}').items[0].status).toBe('queued');

    signIn(alice, 'alice-home');
    rerender();
    await waitFor(() => expect(result.current.queue[0]).toMatchObject({ status: 'ok' }));
    expect(result.current.queue[0]?.connectionId).not.toBe('late');
  });

  it('sends the next member\'s codes once the sign-out cut off the one before in mid-send', async () => {
    const [mira, alice, bob] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' }), await backend.createPlayer({ nickname: 'Bob' })];
    const [forAlice, forBob] = [await issued(mira), await issued(mira)];
    storeQueue(alice, [forAlice], 'alice-home');
    storeQueue(bob, [forBob], 'bob-home');
    await backend.canned({ method: 'POST', path: CONNECT, delay: 400, times: 1, body: { results: [{ status: 'ok', connectionId: 'late' }] } });

    signIn(alice, 'alice-home');
    const { result, rerender } = renderStore();
    await waitFor(async () => expect(await redeemCalls(CONNECT)).toHaveLength(1));
    signIn(null);
    rerender();
    signIn(bob, 'bob-home');
    rerender();
    await waitFor(() => expect(result.current.queue[0]).toMatchObject({ id: forBob.id, status: 'ok' }));
    const calls = await redeemCalls(CONNECT);
    expect(calls.map(sentIds)).toEqual([[forAlice.id], [forBob.id]]);
    expect(JSON.parse(localStorage.getItem(`op.barcode-queue.${alice.playerId}`) ?? '{}').items[0].status).toBe('queued');
  });

  it('keeps no code accepted once the sign-in has ended while the page still holds its token', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    const code = await issued(mira);
    signIn(alice, 'alice-home');
    const { result } = renderStore();
    await waitFor(() => expect(result.current.ready).toBe(true));
    // The backend refused the token: until the page starts afresh the sign-in store still
    // holds it, and the device's storage has already been cleared of the member.
    endSessionEra();
    retireToken(alice.token);
    localStorage.clear();
    expect(() => result.current.accept(code, 'alice-home')).toThrow('Sign in again to accept.');
    await settle();
    expect(localStorage.getItem(`op.barcode-queue.${alice.playerId}`)).toBeNull();
    expect(await redeemCalls(CONNECT)).toEqual([]);
  });

  it('learns a key from the backend at sign-in and keeps it for codes scanned offline later', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    await backend.control('POST', '/barcodes/keys', { kid: 'op-next' });
    const { payload } = (await backend.control('POST', '/barcodes', { playerId: mira.playerId, kid: 'op-next' })) as { payload: string };

    const first = renderStore();
    expect(await first.result.current.verify(payload)).toEqual({ ok: false, problem: 'unknown_key' });
    signIn(alice, 'alice-home');
    first.rerender();
    await waitFor(async () => expect((await first.result.current.verify(payload)).ok).toBe(true));
    expect(first.result.current.keys.get('op-test-1')).toBe(PINNED_BARCODE_KEYS.get('op-test-1'));
    first.unmount();

    // The next page life starts offline: the stored list still knows the key.
    await backend.canned({ method: 'GET', path: '/api/mobile/barcodes/keys', status: 503, body: { error: 'down' } });
    const second = renderStore();
    await waitFor(async () => expect((await second.result.current.verify(payload)).ok).toBe(true));
  });

  it('never lets a fetched key take the id of a built-in key, in this page life or the next', async () => {
    const [mira, alice] = [await backend.createPlayer({ nickname: 'Mira' }), await backend.createPlayer({ nickname: 'Alice' })];
    // Whoever answers the anonymous key list lists a key of their own under the built-in id.
    const rogue = (await backend.control('POST', '/barcodes/keys', { kid: 'op-rogue' })) as { publicKey: string };
    await backend.canned({ method: 'GET', path: '/api/mobile/barcodes/keys', body: [{ kid: 'op-test-1', publicKey: rogue.publicKey }] });
    const forged = (await backend.control('POST', '/barcodes/sign', {
      payload: { v: 1, t: 'identity', k: 'op-test-1', j: 'forged', p: mira.playerId, i: 'id-x', n: 'Mira', ea: Math.floor(Date.now() / 1000) + 600 },
      kid: 'op-rogue',
    })) as { wire: string };
    const genuine = await issued(mira);

    signIn(alice, 'alice-home');
    const first = renderStore();
    await waitFor(async () => expect((await backend.requests()).some((c) => c.path === '/api/mobile/barcodes/keys')).toBe(true));
    await waitFor(() => expect(localStorage.getItem('op.barcode-keys')).toContain(rogue.publicKey));
    await settle();
    expect(await first.result.current.verify(forged.wire)).toEqual({ ok: false, problem: 'bad_signature' });
    expect((await first.result.current.verify(genuine.wire)).ok).toBe(true);
    expect(first.result.current.keys.get('op-test-1')).toBe(PINNED_BARCODE_KEYS.get('op-test-1'));

    // Signed out, and in the next page life from the stored list: the built-in key still holds.
    signIn(null);
    first.rerender();
    expect(await first.result.current.verify(forged.wire)).toEqual({ ok: false, problem: 'bad_signature' });
    first.unmount();
    signIn(alice, 'alice-home');
    const second = renderStore();
    await waitFor(() => expect(second.result.current.ready).toBe(true));
    await settle();
    expect(await second.result.current.verify(forged.wire)).toEqual({ ok: false, problem: 'bad_signature' });
  });
});
