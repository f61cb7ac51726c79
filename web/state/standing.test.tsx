import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StorageKeys } from '../platform/storage.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';

type StandingModule = typeof import('./standing.ts');
type Ban = import('../api/ban.ts').Ban;

const BAN = { id: 'ban-1', reason: 'HateSpeech', bannedUtc: '2025-01-01T00:00:00', permanent: false, endsUtc: '2025-02-01T00:00:00' };

let storage: FakeStorage;
let store: StandingModule;

// A fresh module per test: the store lives in page memory and hydrates once per page life.
beforeEach(async () => {
  storage = installFakeStorage();
  vi.resetModules();
  store = await import('./standing.ts');
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function stored(): unknown {
  const text = storage.getItem(StorageKeys.accountStanding);
  return text === null ? null : JSON.parse(text);
}

describe('noteRefusal', () => {
  it.each([
    ['401 account_not_found', 401, 'account_not_found', { supportEmail: 'help@x.test' }, { kind: 'gone', supportEmail: 'help@x.test' }],
    ['401 account_not_found without a text address', 401, 'account_not_found', { supportEmail: 7 }, { kind: 'gone', supportEmail: null }],
    ['401 account_not_found with an empty address', 401, 'account_not_found', { supportEmail: '' }, { kind: 'gone', supportEmail: null }],
    ['401 with another code', 401, 'invalid_token', {}, null],
    ['403 account_not_found', 403, 'account_not_found', {}, null],
    ['403 account_suspended with a valid ban', 403, 'account_suspended', { ban: BAN }, { kind: 'suspended', supportEmail: null, ban: BAN }],
    ['403 with a ban whose permanent is a text', 403, 'account_suspended', { ban: { ...BAN, permanent: 'false' } }, null],
    ['403 with a ban without id', 403, 'account_suspended', { ban: { ...BAN, id: undefined } }, null],
    ['403 without a ban', 403, 'account_suspended', {}, null],
    ['403 with a ban and another code', 403, 'forbidden', { ban: BAN }, null],
    ['401 without a body', 401, 'account_not_found', undefined, { kind: 'gone', supportEmail: null }],
  ])('%s', (_label, status, code, body, expected) => {
    store.noteRefusal(status, code, body);
    expect(store.getAccountStanding()).toEqual(expected);
    expect(stored()).toEqual(expected);
  });

  it('keeps a standing through a refusal that does not count', () => {
    store.noteRefusal(403, 'account_suspended', { ban: BAN });
    store.noteRefusal(500, undefined, undefined);
    expect(store.getAccountStanding()?.kind).toBe('suspended');
  });
});

describe('a ban with optional fields of the wrong type', () => {
  const APPEAL = { filedUtc: '2025-01-02T00:00:00', text: 'Please' };
  const { endsUtc: _ends, ...NO_END } = BAN;
  it.each([
    ['a reason text that is a record', { reasonText: { en: 'Spam' } }, BAN],
    ['an appeal that is true', { appealable: true, appeal: true }, { ...BAN, appealable: true }],
    ['an appeal whose text is a number', { appealable: true, appeal: { ...APPEAL, text: 7 } }, { ...BAN, appealable: true }],
    ['an appeal without its date', { appeal: { text: 'Please' } }, BAN],
    ['an end date that is a number', { endsUtc: 1_738_368_000 }, NO_END],
    ['appealable as a text', { appealable: 'yes', appeal: APPEAL }, { ...BAN, appeal: APPEAL }],
    ['unknown fields', { extra: { deep: true } }, BAN],
  ])('drops %s, from a refusal and when hydrated', async (_label, fields, expected) => {
    const ban = { ...BAN, ...fields };
    store.noteRefusal(403, 'account_suspended', { ban });
    expect(store.getAccountStanding()).toEqual({ kind: 'suspended', supportEmail: null, ban: expected });

    vi.resetModules();
    const reloaded: StandingModule = await import('./standing.ts');
    storage.setItem(StorageKeys.accountStanding, JSON.stringify({ kind: 'suspended', supportEmail: null, ban }));
    await reloaded.hydrateStanding();
    expect(reloaded.getAccountStanding()).toEqual({ kind: 'suspended', supportEmail: null, ban: expected });
  });

  it('keeps every optional field of the right type', () => {
    const full = { ...BAN, reasonText: 'Repeated insults', appealable: true, appeal: APPEAL };
    store.noteRefusal(403, 'account_suspended', { ban: full });
    expect(store.getAccountStanding()).toEqual({ kind: 'suspended', supportEmail: null, ban: full });
    store.noteBan({ ...full, appeal: true } as unknown as Ban);
    const { appeal: _appeal, ...withoutAppeal } = full;
    expect(store.getAccountStanding()).toEqual({ kind: 'suspended', supportEmail: null, ban: withoutAppeal });
  });
});

describe('changes', () => {
  it('tells listeners and storage only when the standing changes', () => {
    const listener = vi.fn();
    store.subscribeStanding(listener);
    store.noteRefusal(401, 'account_not_found', {});
    store.noteRefusal(401, 'account_not_found', {});
    expect(listener).toHaveBeenCalledTimes(1);
    const setItem = vi.spyOn(storage, 'setItem');
    store.noteGone();
    expect(setItem).not.toHaveBeenCalled();
    store.noteAccepted();
    store.noteAccepted();
    expect(listener).toHaveBeenCalledTimes(2);
    expect(storage.getItem(StorageKeys.accountStanding)).toBeNull();
  });

  it('noteGone keeps the support address; noteBan replaces the ban only while suspended', () => {
    store.noteBan(BAN);
    expect(store.getAccountStanding()).toBeNull();
    store.noteRefusal(403, 'account_suspended', { ban: BAN, supportEmail: 'help@x.test' });
    const appealed = { ...BAN, appeal: { filedUtc: '2025-01-02T00:00:00', text: 'Please' } };
    store.noteBan(appealed);
    expect(store.getAccountStanding()).toEqual({ kind: 'suspended', supportEmail: 'help@x.test', ban: appealed });
    store.noteGone();
    expect(store.getAccountStanding()).toEqual({ kind: 'gone', supportEmail: 'help@x.test' });
    store.clearStanding();
    store.noteGone();
    expect(store.getAccountStanding()).toEqual({ kind: 'gone', supportEmail: null });
  });

  it('keeps the standing for the page life when storage fails', () => {
    storage.failWrites = true;
    store.noteRefusal(401, 'account_not_found', {});
    expect(store.getAccountStanding()?.kind).toBe('gone');
  });

  it('re-renders useAccountStanding on every change', () => {
    const { result } = renderHook(() => store.useAccountStanding());
    expect(result.current).toBeNull();
    act(() => store.noteRefusal(403, 'account_suspended', { ban: BAN }));
    expect(result.current).toMatchObject({ kind: 'suspended', ban: BAN });
    act(() => store.noteAccepted());
    expect(result.current).toBeNull();
  });
});

describe('hydrateStanding', () => {
  it('shows a stored suspension without writing it back, once per page life', async () => {
    const suspended = { kind: 'suspended', supportEmail: null, ban: BAN };
    storage.setItem(StorageKeys.accountStanding, JSON.stringify(suspended));
    const listener = vi.fn();
    store.subscribeStanding(listener);
    const setItem = vi.spyOn(storage, 'setItem');
    await store.hydrateStanding();
    expect(store.getAccountStanding()).toEqual(suspended);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(setItem).not.toHaveBeenCalled();

    // The next accepted call clears the stored copy too.
    store.noteAccepted();
    expect(storage.getItem(StorageKeys.accountStanding)).toBeNull();
    storage.setItem(StorageKeys.accountStanding, JSON.stringify(suspended));
    await store.hydrateStanding();
    expect(store.getAccountStanding()).toBeNull();
  });

  it.each([
    ['unreadable text', '{not json'],
    ['a suspension with an invalid ban', JSON.stringify({ kind: 'suspended', ban: { ...BAN, permanent: 'yes' } })],
    ['an unknown kind', JSON.stringify({ kind: 'closed' })],
    ['a JSON text that is no record', '"gone"'],
  ])('ignores %s', async (_label, text) => {
    storage.setItem(StorageKeys.accountStanding, text);
    await store.hydrateStanding();
    expect(store.getAccountStanding()).toBeNull();
  });

  it('lets a refusal that arrived during the read win over the stored copy', async () => {
    storage.setItem(StorageKeys.accountStanding, JSON.stringify({ kind: 'gone', supportEmail: null }));
    const hydrating = store.hydrateStanding();
    store.noteRefusal(403, 'account_suspended', { ban: BAN });
    await hydrating;
    expect(store.getAccountStanding()?.kind).toBe('suspended');
  });

  it('ignores a storage that cannot be read', async () => {
    storage.failReads = true;
    await expect(store.hydrateStanding()).resolves.toBeUndefined();
    expect(store.getAccountStanding()).toBeNull();
  });
});
