import { desktopBridge, type DesktopBridge } from '../api/desktopBridge.ts';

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
 * Secrets in the shell's secret store. When the store cannot be reached the web view's
 * storage holds the value instead, so the member stays signed in; the next time the store
 * answers, that copy moves into it and leaves the web view's storage. A copy in the web
 * view's storage is always the newer one: every successful store write removes it.
 */
export function secretDriver(bridge: DesktopBridge): KeyValueDriver {
  return {
    async get(key) {
      const fallback = readLocal(key);
      if (fallback !== null) {
        const moved = await invokeSafely(bridge, 'secure_set', { key, value: fallback });
        if (moved.ok) removeLocal(key);
        return fallback;
      }
      const read = await invokeSafely(bridge, 'secure_get', { key });
      return read.ok && typeof read.value === 'string' ? read.value : null;
    },
    async set(key, value) {
      const written = await invokeSafely(bridge, 'secure_set', { key, value });
      if (written.ok) removeLocal(key);
      else if (written.unreachable) writeLocal(key, value);
    },
    async remove(key) {
      removeLocal(key);
      await invokeSafely(bridge, 'secure_delete', { key });
    },
  };
}

/** The driver for one key, chosen per call because the bridge is a property of the page. */
export function driverFor(key: string): KeyValueDriver {
  const bridge = SECRET_KEYS.has(key) ? desktopBridge() : null;
  return bridge ? secretDriver(bridge) : localDriver;
}
