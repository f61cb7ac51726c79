import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loggedBearer, useTestBackend, type LoggedCall } from '../test/testBackend.ts';
import { getValence } from '../organism/index.ts';
import { AuthProvider, useAuth } from './auth.tsx';
import { HEARTBEAT_MS, SessionProvider, useAppSession } from './session.tsx';
import { clearStanding } from './standing.ts';
import { StorageKeys, takeAdoptedSession } from '../platform/storage.ts';
import { HOUR_MS, storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

let storage: FakeStorage;
let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  // The clock follows real time (so answers and polling arrive), and jumps a heartbeat on demand.
  vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  storage = installFakeStorage();
  clearStanding();
  takeAdoptedSession();
  visibility = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function setVisibility(next: DocumentVisibilityState): void {
  visibility = next;
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

const wrapper = ({ children }: { children?: ReactNode }) => (
  <AuthProvider>
    <SessionProvider>{children}</SessionProvider>
  </AuthProvider>
);

async function sessionCalls(): Promise<LoggedCall[]> {
  return (await backend.requests()).filter((call) => call.path.startsWith('/api/mobile/sessions/'));
}

const named = (calls: LoggedCall[], name: string) => calls.filter((call) => call.path === `/api/mobile/sessions/${name}`);

/** Starts signed in with a fresh stored token of a real player, and waits for the open session. */
async function startSignedIn() {
  const player = await backend.createPlayer();
  storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
  const view = renderHook(() => ({ auth: useAuth(), session: useAppSession() }), { wrapper });
  await waitFor(() => expect(view.result.current.session.sessionId).not.toBeNull());
  return { player, ...view };
}

async function beat(): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(HEARTBEAT_MS);
  });
}

describe('app sessions', () => {
  it('opens one session with the device id as install id and beats 60 s later', async () => {
    const { player, result } = await startSignedIn();
    const [open] = await sessionCalls();
    expect(open).toMatchObject({ path: '/api/mobile/sessions/open', body: { app: 'OrvantancePellitRN', installId: storage.getItem(StorageKeys.deviceId), hardwareId: null } });
    expect(open?.headers.authorization).toBe(loggedBearer(player.token));

    await act(async () => {
      vi.advanceTimersByTime(HEARTBEAT_MS - 1);
    });
    expect(named(await sessionCalls(), 'heartbeat')).toHaveLength(0);
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    await waitFor(async () => expect(named(await sessionCalls(), 'heartbeat')).toHaveLength(1));
    expect(named(await sessionCalls(), 'heartbeat')[0]?.body).toEqual({ sessionId: result.current.session.sessionId });
  });

  it('makes no call at all while signed in without a token', async () => {
    storeSession(storage, { playerId: 'placeholder-0a1b2c3d' });
    const { result } = renderHook(() => ({ auth: useAuth(), session: useAppSession() }), { wrapper });
    await waitFor(() => expect(result.current.auth.status).toBe('signedIn'));
    await new Promise((resolve) => setTimeout(resolve, 30));
    setVisibility('hidden');
    setVisibility('visible');
    expect(await backend.requests()).toEqual([]);
    expect(result.current.session.sessionId).toBeNull();
  });

  it('closes the session when the page is hidden and opens a new one when it is shown', async () => {
    const { result } = await startSignedIn();
    const first = result.current.session.sessionId;
    setVisibility('hidden');
    expect(result.current.session.sessionId).toBeNull();
    await waitFor(async () => expect(named(await sessionCalls(), 'close')).toHaveLength(1));
    expect(named(await sessionCalls(), 'close')[0]?.body).toEqual({ sessionId: first });

    setVisibility('visible');
    await waitFor(() => expect(result.current.session.sessionId).not.toBeNull());
    expect(result.current.session.sessionId).not.toBe(first);
    expect(named(await sessionCalls(), 'open')).toHaveLength(2);
  });

  it('replaces a session whose heartbeat says session_ended at once, and keeps one through a network failure', async () => {
    const { result } = await startSignedIn();
    const first = result.current.session.sessionId;
    target.origin = 'http://127.0.0.1:9';
    await beat();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(result.current.session.sessionId).toBe(first);

    target.origin = backend.origin;
    await backend.control('POST', `/sessions/${first}/end`);
    await beat();
    await waitFor(() => expect(result.current.session.sessionId).not.toBe(first));
    await waitFor(() => expect(result.current.session.sessionId).not.toBeNull());
    expect(named(await sessionCalls(), 'open')).toHaveLength(2);
  });

  it('drops a session opened while the page was being hidden', async () => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
    await backend.canned({ method: 'POST', path: '/api/mobile/sessions/open', status: 200, body: { id: 'late', bond: 1 }, delay: 200 });
    const { result } = renderHook(() => useAppSession(), { wrapper });
    await waitFor(async () => expect(named(await sessionCalls(), 'open')).toHaveLength(1));
    setVisibility('hidden');
    await waitFor(async () => expect(named(await sessionCalls(), 'close')).toHaveLength(1));
    expect(named(await sessionCalls(), 'close')[0]?.body).toEqual({ sessionId: 'late' });
    expect(result.current.sessionId).toBeNull();
  });

  it('takes the backend bond when the session opens', async () => {
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/bond`, { bond: 0.8 });
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
    renderHook(() => useAppSession(), { wrapper });
    await waitFor(() => expect(getValence()).toBe(0.8));
    await waitFor(() => expect(storage.getItem(StorageKeys.bondSynced)).toBe('0.8'));
  });

  it.each([
    ['a text', { bond: 'lots' }],
    ['no bond', {}],
    ['nothing', undefined],
  ])('takes only a finite bond: a report answered with %s counts the gain on the backend bond', async (_label, body) => {
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/bond`, { bond: 0.8 });
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
    storage.setItem('op.organism.owner', player.playerId);
    storage.setItem(StorageKeys.valence, '1.2');
    storage.setItem(StorageKeys.bondSynced, '0.9');
    await backend.canned({ method: 'POST', path: '/api/mobile/sessions/bond', status: 200, ...(body === undefined ? {} : { body }) });
    renderHook(() => useAppSession(), { wrapper });
    await waitFor(() => expect(storage.getItem(StorageKeys.bondSynced)).not.toBe('0.9'));
    expect(getValence()).toBeCloseTo(1.1, 6);
    expect(Number(storage.getItem(StorageKeys.valence))).toBeCloseTo(1.1, 6);
    expect(Number(storage.getItem(StorageKeys.bondSynced))).toBeCloseTo(1.1, 6);
  });

  it('adopts the session that registration opened, without an open call', async () => {
    const { result } = renderHook(() => ({ auth: useAuth(), session: useAppSession() }), { wrapper });
    await waitFor(() => expect(result.current.auth.status).toBe('signedOut'));
    await act(async () => {
      await result.current.auth.register({ nickname: 'Ada Lovelace' });
    });
    await waitFor(() => expect(result.current.session.sessionId).not.toBeNull());
    const sessions = (await backend.control('GET', '/sessions')) as Array<{ id: string }>;
    expect(sessions.map((s) => s.id)).toEqual([result.current.session.sessionId]);
    expect(named(await sessionCalls(), 'open')).toHaveLength(0);
  });

  it('drops the session on sign-out without a close call', async () => {
    const { result } = await startSignedIn();
    await act(async () => {
      await result.current.auth.signOut();
    });
    await waitFor(() => expect(result.current.session.sessionId).toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(named(await sessionCalls(), 'close')).toHaveLength(0);
  });
});

it('names both the hook and its provider when used outside it', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useAppSession())).toThrow('useAppSession must be used inside <SessionProvider>');
});
