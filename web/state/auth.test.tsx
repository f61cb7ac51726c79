import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchAccountStatus } from '../api/players.ts';
import { loggedBearer, useTestBackend } from '../test/testBackend.ts';
import { AuthProvider, useAuth } from './auth.tsx';
import { reloadPage } from './reloadPage.ts';
import { clearStanding, getAccountStanding, noteRefusal } from './standing.ts';
import { StorageKeys, takeAdoptedSession } from '../platform/storage.ts';
import { HOUR_MS, storeSession } from '../test/testSession.ts';
import { installBridge, installFakeStorage, type FakeBridge, type FakeStorage } from '../test/testStorage.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

vi.mock('./reloadPage.ts', () => ({ reloadPage: vi.fn() }));

const backend = useTestBackend(target);
// Nothing listens here: a call to it fails as a network error.
const UNREACHABLE = 'http://127.0.0.1:9';
const NOW = Date.parse('2025-06-01T12:00:00Z');

let storage: FakeStorage;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  storage = installFakeStorage();
  vi.mocked(reloadPage).mockClear();
  clearStanding();
  takeAdoptedSession();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** A locked keyring: the shell answers every secret-store command with a failure. */
function lockStore(bridge: FakeBridge): void {
  bridge.failWith = 'Cannot get secret of a locked object';
  bridge.failing = new Set(['secure_get', 'secure_set', 'secure_delete']);
}

/** The page's visibility under the test's control: hidden to the tray and shown again. */
function pageVisibility() {
  let state: DocumentVisibilityState = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state);
  const report = (next: DocumentVisibilityState) => {
    state = next;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  return {
    backAgain() {
      report('hidden');
      report('visible');
    },
  };
}

async function start() {
  const view = renderHook(() => useAuth(), { wrapper: AuthProvider });
  await waitFor(() => expect(view.result.current.status).not.toBe('loading'));
  return view;
}

describe('start-up', () => {
  it('uses a token stored 22 hours ago as it is, without a call', async () => {
    storeSession(storage, { playerId: 'p-1', token: 'stored', ageMs: 22 * HOUR_MS, nickname: 'Ada Lovelace' });
    const { result } = await start();
    expect(result.current).toMatchObject({ status: 'signedIn', playerId: 'p-1', nickname: 'Ada Lovelace', token: 'stored' });
    expect(await backend.requests()).toEqual([]);
  });

  it('renews a token stored 25 hours ago with that token as proof', async () => {
    const player = await backend.createPlayer();
    await backend.control('POST', `/players/${player.playerId}/expire-tokens`);
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 25 * HOUR_MS });
    const { result } = await start();
    const [call] = await backend.requests();
    expect(call).toMatchObject({ method: 'POST', path: '/api/auth', body: { uniquePlayerId: player.playerId, steamID: 0 } });
    expect(call?.headers.authorization).toBe(loggedBearer(player.token));
    expect(result.current.token).toMatch(/\S{20,}/);
    expect(result.current.token).not.toBe(player.token);
    expect(storage.getItem(StorageKeys.token)).toBe(result.current.token);
    expect(storage.getItem(StorageKeys.tokenIssuedAt)).toBe(String(NOW));
  });

  it('keeps a stored suspension through a successful renewal', async () => {
    const ban = { id: 'ban-1', reason: 'Spam', bannedUtc: '2025-05-01T00:00:00', permanent: true };
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'suspended', ban });
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 25 * HOUR_MS });
    // The suspension an earlier call reported, in memory and stored.
    noteRefusal(403, 'account_suspended', { ban });
    const { result } = await start();
    await waitFor(() => expect(result.current.token).not.toBeNull());
    expect(result.current.token).not.toBe(player.token);
    expect(getAccountStanding()).toMatchObject({ kind: 'suspended', ban });
    expect(JSON.parse(storage.getItem(StorageKeys.accountStanding) ?? 'null')).toMatchObject({ kind: 'suspended', ban });
  });

  it('signs in without a token when the backend cannot be reached, and tries again at the next start', async () => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 25 * HOUR_MS });
    target.origin = UNREACHABLE;
    const first = await start();
    expect(first.result.current).toMatchObject({ status: 'signedIn', playerId: player.playerId, token: null });
    expect(storage.getItem(StorageKeys.token)).toBe(player.token);
    expect(getAccountStanding()).toBeNull();
    first.unmount();

    target.origin = backend.origin;
    const second = await start();
    await waitFor(() => expect(second.result.current.token).not.toBeNull());
    expect(second.result.current.token).not.toBe(player.token);
  });

  it.each([
    ['no token kept (a secret store refused it)', undefined],
    ['a token the backend no longer accepts', 'revoked-token-0000000000'],
  ])('ends signed out, for the log-in and with nothing of the member left but the claim token, when the start finds %s', async (_label, token) => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, nickname: 'Ada Lovelace', ...(token === undefined ? {} : { token, ageMs: 25 * HOUR_MS }) });
    storage.setItem('op.identities.v1', JSON.stringify({ identities: [{ id: 'id-ada', name: 'Ada Lovelace', isDefault: true }], selectedId: 'id-ada' }));
    storage.setItem(StorageKeys.accountStatus, JSON.stringify({ isUnclaimed: false }));
    storage.setItem(StorageKeys.locale, 'de');
    storage.setItem(StorageKeys.claimToken, 'claim-of-ada');
    const { result } = await start();
    expect(result.current).toMatchObject({ status: 'signedOut', playerId: null, nickname: null, token: null, signInLost: true });
    // What a log-out leaves (the member's language choice goes too), and the way back: the claim
    // token (the claim needs no bearer token) and the mark that the sign-in ended.
    expect(Object.fromEntries(storage.map)).toEqual({ [StorageKeys.claimToken]: 'claim-of-ada', [StorageKeys.signInEnded]: '1' });
    expect(getAccountStanding()).toBeNull();
    // Nothing of the member was loaded yet: no new page is needed.
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it.each([
    ['a 404 page', { status: 404, headers: { 'Content-Type': 'text/html' }, body: '<html><body><h1>404 Not Found</h1></body></html>' }],
    ['a 403 page', { status: 403, headers: { 'Content-Type': 'text/html' }, body: '<html><body><h1>403 Forbidden</h1></body></html>' }],
    ['a 401 without the backend’s code', { status: 401, body: { error: 'Unauthorized' } }],
    ['a 401 without a body', { status: 401 }],
    ['a 400 page', { status: 400, headers: { 'Content-Type': 'text/html' }, body: '<html>Bad Request</html>' }],
  ])('stays signed in without a token, keeping all of the member, when something in front of the backend answers the renewal with %s', async (_label, answer) => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 25 * HOUR_MS, nickname: 'Ada Lovelace' });
    storage.setItem('op.identities.v1', JSON.stringify({ identities: [{ id: 'id-ada', name: 'Ada Lovelace', isDefault: true }], selectedId: 'id-ada' }));
    storage.setItem(StorageKeys.accountStatus, JSON.stringify({ isUnclaimed: true }));
    storage.setItem(StorageKeys.claimToken, 'claim-of-ada');
    const before = Object.fromEntries(storage.map);
    await backend.canned({ method: 'POST', path: '/api/auth', ...answer, times: 1 });
    const { result } = await start();
    expect(result.current).toMatchObject({ status: 'signedIn', playerId: player.playerId, nickname: 'Ada Lovelace', token: null, signInLost: false });
    expect(Object.fromEntries(storage.map)).toEqual(before);
    expect(getAccountStanding()).toBeNull();
  });

  it('keeps the member while the secret store is locked, reads again when asked, and signs in with the token once it opens', async () => {
    const player = await backend.createPlayer();
    const bridge = installBridge();
    bridge.secrets.set(StorageKeys.token, player.token);
    storeSession(storage, { playerId: player.playerId, nickname: 'Ada Lovelace' });
    storage.setItem(StorageKeys.tokenIssuedAt, String(NOW - HOUR_MS));
    storage.setItem(StorageKeys.claimToken, 'claim-of-ada');
    lockStore(bridge);
    const { result } = await start();
    expect(result.current).toMatchObject({
      status: 'signedIn',
      playerId: player.playerId,
      nickname: 'Ada Lovelace',
      token: null,
      tokenUnreadable: true,
      signInLost: false,
    });
    expect(storage.getItem(StorageKeys.playerId)).toBe(player.playerId);
    expect(bridge.secrets.get(StorageKeys.token)).toBe(player.token);
    expect(storage.getItem(StorageKeys.secretRemovalsOwed)).toBeNull();

    // Still locked: the member goes on waiting, and nothing is asked for or lost.
    await act(() => result.current.readTokenAgain());
    expect(result.current).toMatchObject({ status: 'signedIn', token: null, tokenUnreadable: true });

    bridge.failWith = null;
    await act(() => result.current.readTokenAgain());
    expect(result.current).toMatchObject({
      status: 'signedIn',
      playerId: player.playerId,
      nickname: 'Ada Lovelace',
      token: player.token,
      tokenUnreadable: false,
      signInLost: false,
    });
    // A fresh token is used as it is, and stays where it was kept.
    expect(await backend.requests()).toEqual([]);
    expect(bridge.secrets.get(StorageKeys.token)).toBe(player.token);
    expect(storage.getItem(StorageKeys.token)).toBeNull();
    expect(storage.getItem(StorageKeys.claimToken)).toBe('claim-of-ada');
  });

  it('reads the token again when the app becomes active, renewing an old one as a start does', async () => {
    const player = await backend.createPlayer();
    await backend.control('POST', `/players/${player.playerId}/expire-tokens`);
    const bridge = installBridge();
    bridge.secrets.set(StorageKeys.token, player.token);
    storeSession(storage, { playerId: player.playerId });
    storage.setItem(StorageKeys.tokenIssuedAt, String(NOW - 25 * HOUR_MS));
    lockStore(bridge);
    const visibility = pageVisibility();
    const { result } = await start();
    expect(result.current).toMatchObject({ token: null, tokenUnreadable: true });

    const tokenReads = () => bridge.calls.filter((c) => c.command === 'secure_get' && c.args.key === StorageKeys.token).length;
    const before = tokenReads();
    act(() => visibility.backAgain());
    await waitFor(() => expect(tokenReads()).toBe(before + 1));
    await act(() => Promise.resolve());
    expect(result.current).toMatchObject({ token: null, tokenUnreadable: true });
    expect(await backend.requests()).toEqual([]);

    bridge.failWith = null;
    act(() => visibility.backAgain());
    await waitFor(() => expect(result.current.tokenUnreadable).toBe(false));
    const [call] = await backend.requests();
    expect(call).toMatchObject({ method: 'POST', path: '/api/auth' });
    expect(call?.headers.authorization).toBe(loggedBearer(player.token));
    expect(result.current.token).toMatch(/\S{20,}/);
    expect(result.current.token).not.toBe(player.token);
    expect(bridge.secrets.get(StorageKeys.token)).toBe(result.current.token);
  });

  it('signs out for good, as a start does, when the token read at last is refused', async () => {
    const player = await backend.createPlayer();
    const bridge = installBridge();
    bridge.secrets.set(StorageKeys.token, 'revoked-token-0000000000');
    storeSession(storage, { playerId: player.playerId });
    storage.setItem(StorageKeys.tokenIssuedAt, String(NOW - 25 * HOUR_MS));
    lockStore(bridge);
    const { result } = await start();
    bridge.failWith = null;
    await act(() => result.current.readTokenAgain());
    // The member's stores were shown while the token waited: the page starts afresh, as after a
    // log-out, at the log-in that says the sign-in ended.
    expect(reloadPage).toHaveBeenCalledTimes(1);
    expect(storage.getItem(StorageKeys.playerId)).toBeNull();
    const fresh = await start();
    expect(fresh.result.current).toMatchObject({ status: 'signedOut', playerId: null, token: null, tokenUnreadable: false, signInLost: true });
  });

  it('marks the account gone when the renewal is answered 400, and signs in without a token', async () => {
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'gone' });
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 25 * HOUR_MS });
    const { result } = await start();
    expect(result.current).toMatchObject({ status: 'signedIn', token: null });
    expect(getAccountStanding()).toEqual({ kind: 'gone', supportEmail: null });
  });

  it.each([
    ['a placeholder player id without a fresh token', true, { status: 'signedIn', playerId: 'placeholder-0a1b2c3d', token: null }],
    ['no stored player id', false, { status: 'signedOut', playerId: null, token: null }],
  ])('makes no call for %s', async (_label, stored, expected) => {
    if (stored) storeSession(storage, { playerId: 'placeholder-0a1b2c3d', token: 'old', ageMs: 30 * HOUR_MS });
    const { result } = await start();
    expect(result.current).toMatchObject(expected);
    expect(await backend.requests()).toEqual([]);
  });

  it('first deletes a secret whose removal an earlier page life owed the desktop store', async () => {
    const bridge = installBridge();
    // The claim token: start does not read it, so only the start's own retry deletes it.
    bridge.secrets.set(StorageKeys.claimToken, 'stale-claim');
    storage.setItem(StorageKeys.secretRemovalsOwed, JSON.stringify([StorageKeys.claimToken]));
    const { result } = await start();
    expect(result.current.status).toBe('signedOut');
    expect(bridge.secrets.has(StorageKeys.claimToken)).toBe(false);
    expect(storage.getItem(StorageKeys.secretRemovalsOwed)).toBeNull();
  });

  it('ends signed out when storage cannot be read at all', async () => {
    storage.failReads = true;
    const { result } = await start();
    expect(result.current.status).toBe('signedOut');
  });
});

describe('register', () => {
  it('sends the nickname trimmed and keeps the session, claim token and registration session', async () => {
    const { result } = await start();
    expect(await result.current.register({ nickname: '  Ada Lovelace  ' })).toBe(true);
    const [call] = await backend.requests();
    expect(call?.body).toMatchObject({
      nickname: 'Ada Lovelace',
      deviceId: storage.getItem(StorageKeys.deviceId),
      app: 'OrvantancePellitRN',
      hasArousedByMovement: false,
      hasArousedByTapping: false,
      valenceAtRegistration: 1,
      hardwareId: null,
    });
    expect(call?.headers.authorization).toBeUndefined();
    await waitFor(() => expect(result.current.status).toBe('signedIn'));
    expect(result.current).toMatchObject({ nickname: 'Ada Lovelace', token: storage.getItem(StorageKeys.token), error: null });
    expect(storage.getItem(StorageKeys.playerId)).toBe(result.current.playerId);
    expect(storage.getItem(StorageKeys.nickname)).toBe('Ada Lovelace');
    expect(storage.getItem(StorageKeys.claimToken)).toMatch(/\S+/);
    expect(takeAdoptedSession()).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('keeps the key of a failure, never the server text, and stores no session', async () => {
    const { result } = await start();
    expect(await result.current.register({ nickname: 'abc' })).toBe(false);
    await waitFor(() => expect(result.current.error).toBe('errors.generic'));
    expect(result.current.status).toBe('signedOut');
    expect(storage.getItem(StorageKeys.playerId)).toBeNull();
    result.current.clearError();
    await waitFor(() => expect(result.current.error).toBeNull());
  });
});

describe('logIn', () => {
  const EMAIL = 'ada@example.test';
  const account = (init: Record<string, unknown> = {}) =>
    backend.control('POST', '/accounts', { email: EMAIL, password: 'pw-secret', nickname: 'Ada Lovelace', ...init });

  it('signs in with e-mail and password and stores no picture', async () => {
    await account();
    const { result } = await start();
    expect(await result.current.logIn({ identifier: ` ${EMAIL} `, password: 'pw-secret' })).toMatchObject({ ok: true, requiresTwoFactor: false });
    await waitFor(() => expect(result.current.status).toBe('signedIn'));
    expect(result.current).toMatchObject({ nickname: 'Ada Lovelace', imageUrl: null });
    expect(storage.getItem(StorageKeys.token)).toBe(result.current.token);
  });

  it.each([
    ['the authenticator without a channel asked for', undefined, 'authenticator'],
    ['the channel asked for: sms', 'sms', 'sms'],
    ['the channel asked for: whatsapp', 'whatsapp', 'whatsapp'],
  ] as const)('defaults a second factor asked without a method to %s', async (_label, channel, method) => {
    await backend.canned({ method: 'POST', path: '/api/mobile/login', status: 200, body: { requiresTwoFactor: true } });
    const { result } = await start();
    expect(await result.current.logIn({ identifier: EMAIL, password: 'x', ...(channel ? { twoFactorChannel: channel } : {}) })).toEqual({
      ok: false,
      requiresTwoFactor: true,
      twoFactorMethod: method,
      twoFactorMethods: [method],
      twoFactorSentTo: null,
      twoFactorPhone: null,
    });
    expect(result.current.status).toBe('signedOut');
  });

  it('asks for a code by sms, then refuses a wrong one with the server text and takes the right one', async () => {
    await account({ twoFactorMethods: ['authenticator', 'sms'], phone: '+441234567', twoFactorCode: '424242' });
    const { result } = await start();
    const asked = await result.current.logIn({ identifier: EMAIL, password: 'pw-secret', twoFactorChannel: 'sms' });
    expect(asked).toMatchObject({ requiresTwoFactor: true, twoFactorMethod: 'sms', twoFactorMethods: ['authenticator', 'sms'], twoFactorSentTo: '••• 67' });
    const wrong = await result.current.logIn({ identifier: EMAIL, password: 'pw-secret', twoFactorCode: '111111' });
    expect(wrong).toMatchObject({ ok: false, requiresTwoFactor: false, error: 'That code is not right.' });
    await waitFor(() => expect(result.current.error).toBe('That code is not right.'));
    expect(await result.current.logIn({ identifier: EMAIL, password: 'pw-secret', twoFactorCode: '424242' })).toMatchObject({ ok: true });
    await waitFor(() => expect(result.current).toMatchObject({ status: 'signedIn', error: null }));
  });

  it('answers errors.noPlayer for right details without a player, leaving the error alone', async () => {
    await account({ noPlayer: true });
    const { result } = await start();
    expect(await result.current.logIn({ identifier: EMAIL, password: 'pw-secret' })).toMatchObject({ ok: false, error: 'errors.noPlayer' });
    expect(result.current.error).toBeNull();
  });

  it('falls back to the error key when the backend cannot be reached', async () => {
    target.origin = UNREACHABLE;
    const { result } = await start();
    expect(await result.current.logIn({ identifier: EMAIL, password: 'x' })).toMatchObject({ ok: false, error: 'errors.network' });
  });
});

describe('a sign-in refused later', () => {
  // A new one for each test: a token whose sign-in ended stays retired for the page's life.
  let NEVER_ISSUED = '';
  beforeEach(() => {
    NEVER_ISSUED = `never-issued-${crypto.randomUUID()}`;
  });

  /** The token the member is signed in with is refused on a call: the page starts afresh (a new provider here). */
  async function refusedOnACall(view: { unmount(): void }) {
    await act(() => fetchAccountStatus(NEVER_ISSUED).catch(() => undefined));
    await waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
    view.unmount();
    return start();
  }

  /** A member who registered with a nickname only, signed in with a token the backend does not take. */
  async function refusedMember() {
    const answer = (await (
      await fetch(`${backend.origin}/api/mobile/register`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ nickname: 'Ada Lovelace', deviceId: 'device-of-ada' }),
      })
    ).json()) as { uniquePlayerId: string; claimToken: string };
    storeSession(storage, { playerId: answer.uniquePlayerId, token: NEVER_ISSUED, ageMs: HOUR_MS, nickname: 'Ada Lovelace' });
    storage.setItem(StorageKeys.claimToken, answer.claimToken);
    storage.setItem('op.identities.v1', JSON.stringify({ identities: [{ id: 'id-ada', name: 'Ada Lovelace', isDefault: true }], selectedId: 'id-ada' }));
    const view = await start();
    expect(view.result.current).toMatchObject({ status: 'signedIn', token: NEVER_ISSUED });
    return { ...view, playerId: answer.uniquePlayerId, claimToken: answer.claimToken };
  }

  it('ends when any call with the token is refused with the backend’s code for it, and keeps the claim token', async () => {
    const view = await refusedMember();
    const { result } = await refusedOnACall(view);
    expect(result.current).toMatchObject({ status: 'signedOut', playerId: null, nickname: null, token: null, signInLost: true });
    expect(Object.fromEntries(storage.map)).toEqual({ [StorageKeys.claimToken]: view.claimToken, [StorageKeys.signInEnded]: '1' });
    expect(getAccountStanding()).toBeNull();
  });

  it.each([
    ['a page', { headers: { 'Content-Type': 'text/html' }, body: '<html>401</html>' }],
    ['a code in a list', { body: { error: 'Sign in to continue.', code: ['invalid_token'] } }],
    ['a code in a record', { body: { error: { text: 'x' }, code: { code: 'invalid_token' } } }],
    ['an empty code', { body: { error: '', code: '' } }],
    ['the code in a record of its own', { body: { error: { error: 'Sign in to continue.', code: 'invalid_token' } } }],
  ])('ends nothing for a refusal that is not the backend’s own: %s', async (_what, refusal) => {
    const { result } = await refusedMember();
    await backend.canned({ method: 'GET', path: '/api/mobile/status', status: 401, ...refusal, times: 1 });
    await act(() => fetchAccountStatus(NEVER_ISSUED).catch(() => undefined));
    await act(() => Promise.resolve());
    expect(result.current).toMatchObject({ status: 'signedIn', token: NEVER_ISSUED, signInLost: false });
    expect([vi.mocked(reloadPage).mock.calls.length, storage.getItem(StorageKeys.signInEnded)]).toEqual([0, null]);
  });

  it('secures the account with the kept claim token and signs in with the e-mail address and password', async () => {
    const view = await refusedMember();
    const { playerId } = view;
    const { result } = await refusedOnACall(view);
    await act(async () => expect(await result.current.secureAndLogIn(' ada@example.test ', 'long enough')).toEqual({ ok: true }));
    await waitFor(() => expect(result.current).toMatchObject({ status: 'signedIn', playerId, signInLost: false }));
    // Signed in again: nothing is left of the way back, and the next start resumes the sign-in.
    expect([storage.getItem(StorageKeys.claimToken), storage.getItem(StorageKeys.signInEnded)]).toEqual([null, null]);
    expect(await fetchAccountStatus(result.current.token ?? '')).toMatchObject({ isUnclaimed: false, email: 'ada@example.test' });
    // Nothing is left to secure; a second try says so.
    await act(async () => expect(await result.current.secureAndLogIn('ada@example.test', 'long enough')).toMatchObject({ ok: false }));
  });

  it('takes no standing and ends no sign-in from an answer that lands after the sign-out began', async () => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
    const { result } = await start();
    await backend.canned({ method: 'GET', path: '/api/mobile/status', status: 401, body: { error: 'This account no longer exists.', code: 'account_not_found' }, delay: 300, times: 1 });
    const late = fetchAccountStatus(player.token).catch(() => undefined);
    await waitFor(async () => expect(await backend.requests()).toHaveLength(1));
    await act(() => result.current.signOut());
    await act(() => late);
    expect(getAccountStanding()).toBeNull();
    expect(storage.getItem(StorageKeys.accountStanding)).toBeNull();
    expect(result.current).toMatchObject({ status: 'signedOut', signInLost: false });
  });
});

describe('signOut', () => {
  it('removes the session keys and the standing, and leaves device locale, bond and member caches', async () => {
    storeSession(storage, { playerId: 'p-1', token: 'stored', ageMs: HOUR_MS, nickname: 'Ada Lovelace' });
    const kept = {
      [StorageKeys.deviceLocale]: 'de',
      [StorageKeys.valence]: '1.2',
      [StorageKeys.bondSynced]: '1.1',
      'op.connections': JSON.stringify({ playerId: 'p-1', savedAt: 1, items: [] }),
    };
    for (const [key, value] of Object.entries(kept)) storage.setItem(key, value);
    storage.setItem(StorageKeys.deviceId, 'device');
    storage.setItem(StorageKeys.claimToken, 'claim');
    storage.setItem(StorageKeys.imageUrl, 'https://x/y.png');
    const { result } = await start();
    await result.current.signOut();
    await waitFor(() => expect(result.current).toMatchObject({ status: 'signedOut', playerId: null, token: null, nickname: null }));
    expect(Object.fromEntries(storage.map)).toEqual(kept);
    expect(getAccountStanding()).toBeNull();
  });
});

it('names both the hook and its provider when used outside it', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used inside <AuthProvider>');
});
