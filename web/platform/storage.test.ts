import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearSession,
  createMemberCache,
  getOrCreateDeviceId,
  isTokenFresh,
  loadAccountStanding,
  loadBondSynced,
  loadClaimToken,
  loadOwedLogOut,
  loadSession,
  loadTalkCache,
  loadValence,
  saveAccountStanding,
  saveClaimToken,
  saveLocalePreference,
  saveSession,
  saveTalkCache,
  saveValence,
  setAdoptedSession,
  settleLogOut,
  StorageKeys,
  takeAdoptedSession,
  uuidV4FromBytes,
} from './storage.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';

const NOW = Date.UTC(2025, 5, 1, 12);
const HOUR = 3_600_000;

let storage: FakeStorage;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  storage = installFakeStorage();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('isTokenFresh', () => {
  it.each([
    ['null', null, false],
    ['zero', 0, false],
    ['stored just now', NOW, true],
    ['22 h 59 min ago', NOW - 23 * HOUR + 60_000, true],
    ['1 ms short of 23 h', NOW - 23 * HOUR + 1, true],
    ['exactly 23 h ago', NOW - 23 * HOUR, false],
    ['25 h ago', NOW - 25 * HOUR, false],
    ['not a number', Number.NaN, false],
  ])('%s → %s', (_label, issuedAt, fresh) => {
    expect(isTokenFresh(issuedAt)).toBe(fresh);
  });
});

describe('session', () => {
  it('stores the token with its issue time and keeps a stored nickname over an empty one', async () => {
    await saveSession({ playerId: 'p-1', token: 'tok', nickname: 'Ada', imageUrl: 'https://img/a.png' });
    vi.setSystemTime(NOW + HOUR);
    await saveSession({ playerId: 'p-1', token: '', nickname: '', imageUrl: null });
    expect(await loadSession()).toEqual({
      playerId: 'p-1',
      token: 'tok',
      tokenIssuedAt: NOW,
      nickname: 'Ada',
      imageUrl: 'https://img/a.png',
    });
  });

  it('loads a player id without a token as a session with null token and issue time', async () => {
    storage.setItem(StorageKeys.playerId, 'p-2');
    expect(await loadSession()).toEqual({ playerId: 'p-2', token: null, tokenIssuedAt: null, nickname: null, imageUrl: null });
  });

  it('has no session without a player id, even with a token', async () => {
    storage.setItem(StorageKeys.token, 'tok');
    expect(await loadSession()).toBeNull();
  });

  it('clears exactly the seven session keys', async () => {
    await saveSession({ playerId: 'p-1', token: 'tok', nickname: 'Ada', imageUrl: 'https://img/a.png' });
    await saveClaimToken('claim');
    await getOrCreateDeviceId();
    await saveLocalePreference('de');
    await saveValence(0.8);
    await saveAccountStanding('{"kind":"gone","supportEmail":null}');
    await createMemberCache('connections').save('p-1', []);
    await clearSession();
    expect([...storage.map.keys()].sort()).toEqual(
      ['op.account.standing', 'op.connections', 'op.locale', 'op.organism.valence'].sort(),
    );
  });

  it('keeps one device id until sign-out removes it', async () => {
    const first = await getOrCreateDeviceId();
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(await getOrCreateDeviceId()).toBe(first);
    await clearSession();
    expect(await getOrCreateDeviceId()).not.toBe(first);
  });

  it('sets the version and variant bits of a device id made from random bytes', () => {
    expect(uuidV4FromBytes(new Uint8Array(16).fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(uuidV4FromBytes(new Uint8Array(16))).toBe('00000000-0000-4000-8000-000000000000');
  });
});

describe('member cache', () => {
  it('answers only to the player it was saved for', async () => {
    const cache = createMemberCache<string[]>('circles');
    await cache.save('player-a', ['c1', 'c2']);
    expect(await cache.load('player-a')).toEqual(['c1', 'c2']);
    expect(await cache.load('player-b')).toBeNull();
    expect(JSON.parse(storage.getItem('op.circles') ?? '')).toEqual({ playerId: 'player-a', savedAt: NOW, items: ['c1', 'c2'] });
    // Another player's save replaces the record.
    await cache.save('player-b', ['c3']);
    expect(await cache.load('player-a')).toBeNull();
  });

  it.each(['not json', '"text"', 'null', '{"items":[1]}'])('reads the stored text %j as nothing', async (text) => {
    storage.setItem('op.circles', text);
    expect(await createMemberCache('circles').load('player-a')).toBeNull();
  });
});

describe('records', () => {
  it.each([
    ['a full record', { apiKey: 'k', userId: 'u', identityId: 'i', name: 'n', image: null }, true],
    ['a numeric userId', { apiKey: 'k', userId: 7 }, false],
    ['no apiKey', { userId: 'u' }, false],
  ])('loads a talk cache with %s: %s', async (_label, record, kept) => {
    storage.setItem(StorageKeys.talkCache, JSON.stringify(record));
    expect(await loadTalkCache()).toEqual(kept ? record : null);
  });

  it('removes the talk cache and the standing for null', async () => {
    await saveTalkCache({ apiKey: 'k', userId: 'u' });
    await saveAccountStanding('{}');
    await saveTalkCache(null);
    await saveAccountStanding(null);
    expect(storage.map.size).toBe(0);
  });

  it.each([
    ['0.75', 0.75],
    ['abc', null],
    ['', null],
    ['Infinity', null],
  ])('reads the stored bond %j as %j', async (text, value) => {
    storage.setItem(StorageKeys.valence, text);
    storage.setItem(StorageKeys.bondSynced, text);
    expect(await loadValence()).toBe(value);
    expect(await loadBondSynced()).toBe(value);
  });

  it.each([
    ['a log-out that keeps the lists', '{"clearDevice":false}', { clearDevice: false, byRefusal: false }],
    ['a log-out that clears the device', '{"clearDevice":true}', { clearDevice: true, byRefusal: false }],
    ['the sign-out of a refused sign-in', '{"clearDevice":true,"byRefusal":true}', { clearDevice: true, byRefusal: true }],
    // Whatever else is there still says a log-out was under way: the thorough one, which keeps nothing.
    ['a mark that is not json', 'not json', { clearDevice: true, byRefusal: false }],
    ['a mark without its flag', '[]', { clearDevice: true, byRefusal: false }],
  ])('reads %s as owed', async (_label, text, owed) => {
    storage.setItem(StorageKeys.logOutOwed, text);
    expect(await loadOwedLogOut()).toEqual(owed);
    await settleLogOut();
    expect(await loadOwedLogOut()).toBeNull();
  });
});

describe('storage failures', () => {
  it('never rejects: failed reads are absent, failed writes are dropped', async () => {
    storage.setItem(StorageKeys.playerId, 'p-1');
    storage.failReads = true;
    storage.failWrites = true;
    expect(await loadSession()).toBeNull();
    expect(await loadClaimToken()).toBeNull();
    expect(await createMemberCache('connections').load('p-1')).toBeNull();
    await expect(saveSession({ playerId: 'p-2', token: 't' })).resolves.toBeUndefined();
    await expect(clearSession()).resolves.toBeUndefined();
    // Without storage the device id still exists for this call.
    expect(await getOrCreateDeviceId()).toMatch(/^[0-9a-f-]{36}$/);
    storage.failReads = false;
    expect(storage.getItem(StorageKeys.playerId)).toBe('p-1');
  });

  it('never rejects when the storage itself cannot be reached', async () => {
    // Stubbed first so that the clean-up puts the real property back.
    vi.stubGlobal('localStorage', undefined);
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new DOMException('denied', 'SecurityError');
      },
    });
    expect(await loadAccountStanding()).toBeNull();
    await expect(saveValence(1)).resolves.toBeUndefined();
  });

  it('drops a cache value that cannot be written as JSON', async () => {
    await expect(createMemberCache('connections').save('p', { n: 1n })).resolves.toBeUndefined();
    expect(storage.map.size).toBe(0);
  });
});

describe('adopted session', () => {
  it('hands the id over once', () => {
    setAdoptedSession('s-1');
    expect(takeAdoptedSession()).toBe('s-1');
    expect(takeAdoptedSession()).toBeNull();
  });
});
