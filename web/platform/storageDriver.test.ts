import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearClaimToken,
  clearSession,
  forgetRemovedValues,
  loadClaimToken,
  loadSession,
  saveClaimToken,
  saveSession,
  settleSecretRemovals,
  StorageKeys,
} from './storage.ts';
import { installBridge, installFakeStorage, UNREACHABLE, type FakeBridge, type FakeStorage } from '../test/testStorage.ts';

let storage: FakeStorage;
let bridge: FakeBridge;

beforeEach(() => {
  storage = installFakeStorage();
  bridge = installBridge();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('secrets inside the desktop shell', () => {
  it('keeps the bearer and claim tokens in the secret store, everything else in the web view storage', async () => {
    await saveSession({ playerId: 'p-1', token: 'bearer-1', nickname: 'Ada' });
    await saveClaimToken('claim-1');
    expect(Object.fromEntries(bridge.secrets)).toEqual({ [StorageKeys.token]: 'bearer-1', [StorageKeys.claimToken]: 'claim-1' });
    expect(storage.getItem(StorageKeys.token)).toBeNull();
    expect(storage.getItem(StorageKeys.claimToken)).toBeNull();
    expect(storage.getItem(StorageKeys.playerId)).toBe('p-1');
    expect((await loadSession())?.token).toBe('bearer-1');
    expect(await loadClaimToken()).toBe('claim-1');

    await clearSession();
    expect(bridge.secrets.size).toBe(0);
    expect(await loadClaimToken()).toBeNull();
  });

  it('falls back to the web view storage while the secret store cannot be reached, then moves the secret in', async () => {
    bridge.failWith = UNREACHABLE;
    await saveSession({ playerId: 'p-1', token: 'bearer-1' });
    expect(storage.getItem(StorageKeys.token)).toBe('bearer-1');
    expect((await loadSession())?.token).toBe('bearer-1');

    bridge.failWith = null;
    expect((await loadSession())?.token).toBe('bearer-1');
    expect(bridge.secrets.get(StorageKeys.token)).toBe('bearer-1');
    expect(storage.getItem(StorageKeys.token)).toBeNull();
  });

  it('reads a fallback copy before an older secret; a removal while unreachable is owed, and the old secret never comes back', async () => {
    await saveClaimToken('old');
    bridge.failWith = UNREACHABLE;
    await saveClaimToken('new');
    expect(await loadClaimToken()).toBe('new');
    await expect(clearClaimToken()).resolves.toBeUndefined();
    expect(storage.getItem(StorageKeys.claimToken)).toBeNull();
    expect(JSON.parse(storage.getItem(StorageKeys.secretRemovalsOwed) ?? '[]')).toEqual([StorageKeys.claimToken]);
    // Still unreachable: the owed key reads as nothing, not as the store's stale copy.
    expect(await loadClaimToken()).toBeNull();

    bridge.failWith = null;
    expect(bridge.secrets.get(StorageKeys.claimToken)).toBe('old');
    expect(await loadClaimToken()).toBeNull();
    expect(bridge.secrets.has(StorageKeys.claimToken)).toBe(false);
    expect(storage.getItem(StorageKeys.secretRemovalsOwed)).toBeNull();
  });

  it('settles owed removals at start, and a later successful write owes nothing', async () => {
    await saveSession({ playerId: 'p-1', token: 'bearer-1' });
    await saveClaimToken('claim-1');
    bridge.failWith = UNREACHABLE;
    await clearSession();
    bridge.failWith = null;
    await saveClaimToken('claim-2');
    expect(JSON.parse(storage.getItem(StorageKeys.secretRemovalsOwed) ?? '[]')).toEqual([StorageKeys.token]);

    await settleSecretRemovals();
    expect(Object.fromEntries(bridge.secrets)).toEqual({ [StorageKeys.claimToken]: 'claim-2' });
    expect(storage.getItem(StorageKeys.secretRemovalsOwed)).toBeNull();
    expect(await loadClaimToken()).toBe('claim-2');
  });

  it('owes a removal from before the store is asked, so one whose answer the page does not live to see is carried out at the next start', async () => {
    // Each page life with its own modules: the deletion the first one waits for holds up no later one.
    vi.resetModules();
    const page: typeof import('./storage.ts') = await import('./storage.ts');
    await page.saveSession({ playerId: 'p-1', token: 'bearer-1' });
    const invoke = bridge.invoke.bind(bridge);
    bridge.invoke = (command, args) => (command === 'secure_delete' ? new Promise(() => undefined) : invoke(command, args));
    void page.clearSession();
    await vi.waitFor(() => expect(JSON.parse(storage.getItem(StorageKeys.secretRemovalsOwed) ?? '[]')).toContain(StorageKeys.token));

    bridge.invoke = invoke;
    vi.resetModules();
    const next: typeof import('./storage.ts') = await import('./storage.ts');
    await next.settleSecretRemovals();
    expect(bridge.secrets.size).toBe(0);
    expect(storage.getItem(StorageKeys.secretRemovalsOwed)).toBeNull();
    expect(await next.loadSession()).toBeNull();
  });

  it.each([
    ['an unreachable store', UNREACHABLE],
    ['a store without a default collection', 'Platform secure storage failure: No default collection to store the item in'],
    ['a locked collection', 'Platform secure storage failure: Cannot create an item in a locked collection'],
    ['any other store failure', 'Platform secure storage failure: Windows error code 5'],
    ['an unknown command', 'Command secure_get not found'],
  ])('never rejects with %s, keeps a refused write in the web view storage, and moves it in once the store takes it', async (_label, text) => {
    await saveClaimToken('before');
    bridge.failWith = text;
    await expect(saveClaimToken('c')).resolves.toBeUndefined();
    expect(storage.getItem(StorageKeys.claimToken)).toBe('c');
    await expect(loadClaimToken()).resolves.toBe('c');
    bridge.failWith = null;
    await expect(loadClaimToken()).resolves.toBe('c');
    expect(bridge.secrets.get(StorageKeys.claimToken)).toBe('c');
    expect(storage.getItem(StorageKeys.claimToken)).toBeNull();
    bridge.failWith = text;
    await expect(clearClaimToken()).resolves.toBeUndefined();
    await expect(settleSecretRemovals()).resolves.toBeUndefined();
  });

  it('reads the new secret, never the older one, when the store answers but refuses only the write', async () => {
    await saveSession({ playerId: 'p-1', token: 'bearer-old' });
    bridge.failWith = 'Platform secure storage failure: No default collection to store the item in';
    bridge.failing = new Set(['secure_set']);
    await saveSession({ playerId: 'p-1', token: 'bearer-new' });
    expect(storage.getItem(StorageKeys.token)).toBe('bearer-new');
    // The store's older copy is gone rather than left to read back if the page's storage is lost.
    expect(bridge.secrets.has(StorageKeys.token)).toBe(false);
    expect((await loadSession())?.token).toBe('bearer-new');
    expect((await loadSession())?.token).toBe('bearer-new');
  });

  it('survives a bridge whose invoke throws before returning a promise', async () => {
    vi.stubGlobal('__WEBVIEW_BRIDGE__', {
      invoke() {
        throw new Error('bridge torn down');
      },
    });
    await expect(saveClaimToken('c')).resolves.toBeUndefined();
    // A store that never took it: kept as for any refusal.
    await expect(loadClaimToken()).resolves.toBe('c');
  });

  it('treats a non-text answer of the store as absent', async () => {
    bridge.invoke = async () => ({ not: 'a text' });
    expect(await loadClaimToken()).toBeNull();
  });
});

describe('secrets outside the shell', () => {
  it('keeps them in the web view storage', async () => {
    vi.stubGlobal('__WEBVIEW_BRIDGE__', undefined);
    await saveClaimToken('claim-1');
    expect(storage.getItem(StorageKeys.claimToken)).toBe('claim-1');
    expect(bridge.calls).toEqual([]);
  });
});

describe('forgetting removed values inside the shell', () => {
  it('has the shell clear the emptied storage, then writes back exactly what it held', async () => {
    storage.setItem(StorageKeys.deviceLocale, 'fr');
    storage.setItem('op.barcode-keys', '{"playerId":"global","items":[]}');
    await forgetRemovedValues();
    expect(bridge.calls.filter((c) => c.command === 'clear_web_storage')).toEqual([{ command: 'clear_web_storage', args: {} }]);
    // Nothing of the page's own copy was left for the shell's clearing to miss.
    expect(bridge.storageAtClears).toEqual([{}]);
    expect(Object.fromEntries(storage.map)).toEqual({ [StorageKeys.deviceLocale]: 'fr', 'op.barcode-keys': '{"playerId":"global","items":[]}' });
  });

  it.each([
    ['refuses', () => {
      bridge.failWith = 'Could not clear the web view\'s storage: no';
    }],
    ['does not know the command', () => {
      bridge.failing = new Set(['clear_web_storage']);
      bridge.failWith = 'Command clear_web_storage not found';
    }],
  ])('loses nothing when the shell %s', async (_, fail) => {
    fail();
    storage.setItem(StorageKeys.deviceLocale, 'de');
    storage.setItem(StorageKeys.pendingLink, 'a'.repeat(24));
    await forgetRemovedValues();
    expect(Object.fromEntries(storage.map)).toEqual({ [StorageKeys.deviceLocale]: 'de', [StorageKeys.pendingLink]: 'a'.repeat(24) });
  });

  it('leaves a storage it cannot empty as it is, and does nothing in a browser', async () => {
    storage.setItem(StorageKeys.deviceLocale, 'de');
    storage.failWrites = true;
    const clear = vi.spyOn(storage, 'clear').mockImplementation(() => {
      throw new DOMException('storage is locked', 'SecurityError');
    });
    await forgetRemovedValues();
    expect(bridge.calls).toEqual([]);
    clear.mockRestore();
    storage.failWrites = false;
    vi.stubGlobal('__WEBVIEW_BRIDGE__', undefined);
    await forgetRemovedValues();
    expect(Object.fromEntries(storage.map)).toEqual({ [StorageKeys.deviceLocale]: 'de' });
  });
});
