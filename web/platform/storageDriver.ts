import { desktopBridge, type DesktopBridge } from './desktopBridge.ts';
import { reader, texts } from './shape.ts';

/**
 * Raw key-value access under every storage operation. Nothing here ever rejects: a read
 * that fails reads as absent, a write or removal that fails is dropped.
 */
export interface KeyValueDriver {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

/** Keys whose values are credentials: inside the shell they live in the desktop's secret store. */
export const SECRET_KEYS: ReadonlySet<string> = new Set(['op.auth.token', 'op.auth.claimToken']);

// The shell's answer when no secret store can be reached (no log-on session, no keyring).
const STORE_UNREACHABLE = "Couldn't access platform secure storage: ";

function webStorage(): Storage | null {
  try {
    // Merely touching localStorage throws where the profile forbids storage.
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readLocal(key: string): string | null {
  try {
    return webStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function writeLocal(key: string, value: string): void {
  try {
    webStorage()?.setItem(key, value);
  } catch {
    // A full or locked storage loses this write; callers were promised no failure.
  }
}

function removeLocal(key: string): void {
  try {
    webStorage()?.removeItem(key);
  } catch {
    // As for writes.
  }
}

/**
 * Every key the web view's storage holds now: this client's (`op.`) and whatever the chat and
 * call libraries keep there for the member.
 */
export function localKeys(): string[] {
  const keys: string[] = [];
  try {
    const storage = webStorage();
    if (!storage) return keys;
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      if (key !== null) keys.push(key);
    }
  } catch {
    // Storage that cannot be listed holds nothing this client could remove either.
  }
  return keys;
}

/** The web view's own storage, for everything but the secrets inside the shell. */
export const localDriver: KeyValueDriver = {
  get: async (key) => readLocal(key),
  set: async (key, value) => writeLocal(key, value),
  remove: async (key) => removeLocal(key),
};

type Outcome = { ok: true; value: unknown } | { ok: false; unreachable: boolean };

async function invokeSafely(bridge: DesktopBridge, command: string, args: Record<string, unknown>): Promise<Outcome> {
  try {
    return { ok: true, value: await bridge.invoke(command, args) };
  } catch (reason) {
    const text = typeof reason === 'string' ? reason : reason instanceof Error ? reason.message : '';
    return { ok: false, unreachable: text.startsWith(STORE_UNREACHABLE) };
  }
}

/**
 * Not a secret: the names of the secret keys whose copy in the secret store is stale and
 * still to be deleted (a removal the store could not carry out). Kept in the web view's
 * storage, which answers when the store does not.
 */
export const OWED_REMOVALS_KEY = 'op.secrets.removalsOwed';

/** The owed removals as stored: the names of secret keys; anything else in the list is none. */
export const readOwedRemovals = reader(texts.declared, (value) => texts(value).filter((key) => SECRET_KEYS.has(key)));

function owedRemovals(): string[] {
  const text = readLocal(OWED_REMOVALS_KEY);
  if (text === null) return [];
  try {
    return readOwedRemovals(JSON.parse(text));
  } catch {
    return [];
  }
}

function setOwed(key: string, owed: boolean): void {
  const current = owedRemovals();
  if (current.includes(key) === owed) return;
  const next = owed ? [...current, key] : current.filter((other) => other !== key);
  if (next.length === 0) removeLocal(OWED_REMOVALS_KEY);
  else writeLocal(OWED_REMOVALS_KEY, JSON.stringify(next));
}

// Secret keys whose last read could not ask the store (locked, refusing, unreachable): the
// null they read as means "not known", not "none".
const unreadable = new Set<string>();

/** Whether the last read of this secret key read as absent only because the store did not answer it. */
export function wasSecretUnreadable(key: string): boolean {
  return unreadable.has(key);
}

// One operation at a time per secret: a retried removal must not land after a newer write.
const queues = new Map<string, Promise<void>>();

function serially<T>(key: string, run: () => Promise<T>): Promise<T> {
  const next = (queues.get(key) ?? Promise.resolve()).then(run);
  const settled = next.then(
    () => undefined,
    () => undefined,
  );
  queues.set(key, settled);
  void settled.then(() => {
    if (queues.get(key) === settled) queues.delete(key);
  });
  return next;
}

/**
 * Deletes the store's copy. The deletion is owed from before the store is asked until it
 * answers that it is done, so one that fails, or that the page does not live to see
 * answered, is retried later.
 */
async function deleteFromStore(bridge: DesktopBridge, key: string): Promise<void> {
  setOwed(key, true);
  const deleted = await invokeSafely(bridge, 'secure_delete', { key });
  if (deleted.ok) setOwed(key, false);
}

/**
 * Secrets in the shell's secret store. When the store does not take a value, for whatever
 * reason (it cannot be reached, it has no default collection, it is locked, it refuses the
 * value), the web view's storage holds the value instead, so the member stays signed in; the
 * next time the store takes it, that copy moves into it and leaves the web view's storage.
 * A copy in the web view's storage is always the newer one: every successful store write
 * removes it, and it is read before the store. A store copy that should be gone (its removal
 * failed, or a newer write was refused) is never read: its removal is owed, retried before
 * the key's next read and at start.
 */
export function secretDriver(bridge: DesktopBridge): KeyValueDriver {
  return {
    get: (key) =>
      serially(key, async () => {
        const fallback = readLocal(key);
        unreadable.delete(key);
        if (fallback !== null) {
          const moved = await invokeSafely(bridge, 'secure_set', { key, value: fallback });
          if (moved.ok) {
            removeLocal(key);
            setOwed(key, false);
          }
          return fallback;
        }
        if (owedRemovals().includes(key)) {
          await deleteFromStore(bridge, key);
          return null;
        }
        const read = await invokeSafely(bridge, 'secure_get', { key });
        if (!read.ok) unreadable.add(key);
        return read.ok && typeof read.value === 'string' ? read.value : null;
      }),
    set: (key, value) =>
      serially(key, async () => {
        const written = await invokeSafely(bridge, 'secure_set', { key, value });
        if (written.ok) {
          removeLocal(key);
          setOwed(key, false);
          return;
        }
        // A secret dropped here would leave the member half signed in after the next start.
        writeLocal(key, value);
        // The store answered but kept its previous secret: that one must not outlive the new.
        if (!written.unreachable) await deleteFromStore(bridge, key);
      }),
    remove: (key) =>
      serially(key, async () => {
        removeLocal(key);
        await deleteFromStore(bridge, key);
      }),
  };
}

/** Retries every owed removal; called once at start, before the session is read. */
export async function settleOwedRemovals(): Promise<void> {
  const owed = owedRemovals();
  const bridge = owed.length === 0 ? null : desktopBridge();
  if (bridge === null) return;
  await Promise.all(owed.map((key) => serially(key, () => deleteFromStore(bridge, key))));
}

/**
 * Inside the shell: has the web view's storage written anew with only what it holds now. The
 * web view's files keep removed values (a database's log) until they happen to be overwritten,
 * so the shell removes the files and the page writes back what it keeps. Never fails: whatever
 * the shell answers, what the storage held is there again afterwards.
 */
export async function rewriteLocalStorage(): Promise<void> {
  const bridge = desktopBridge();
  const storage = webStorage();
  if (bridge === null || storage === null) return;
  const kept: Array<[string, string]> = [];
  for (const key of localKeys()) {
    const value = readLocal(key);
    if (value !== null) kept.push([key, value]);
  }
  try {
    // Emptied first, so the page's own copy agrees with the emptied files and every write
    // below reaches them.
    storage.clear();
  } catch {
    return;
  }
  await invokeSafely(bridge, 'clear_web_storage', {});
  for (const [key, value] of kept) writeLocal(key, value);
}

/** The driver for one key, chosen per call because the bridge is a property of the page. */
export function driverFor(key: string): KeyValueDriver {
  const bridge = SECRET_KEYS.has(key) ? desktopBridge() : null;
  return bridge ? secretDriver(bridge) : localDriver;
}
