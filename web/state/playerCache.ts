import { currentSessionEra } from './answerGuard.ts';

/**
 * What screens showed last, in memory, so that a member who comes back to a screen sees it
 * as they left it. It belongs to one sign-in session of one member: asked for by anyone else,
 * or after a sign-out or a new sign-in (see `endSessionEra`), it is empty and whatever it held
 * is dropped.
 */
export interface PlayerCache<T> {
  get(playerId: string | null, key: string): T | undefined;
  set(playerId: string | null, key: string, value: T): void;
  /** Drops everything; for tests, which share one page between cases. */
  clear(): void;
}

export function createPlayerCache<T>(): PlayerCache<T> {
  const entries = new Map<string, T>();
  let owner: string | null = null;

  /** Whether the cache may serve this player now; it starts afresh for another owner. */
  const claim = (playerId: string | null): boolean => {
    const asking = playerId === null || playerId === '' ? null : `${currentSessionEra()}\u0000${playerId}`;
    if (asking !== owner) {
      entries.clear();
      owner = asking;
    }
    return asking !== null;
  };

  return {
    get: (playerId, key) => (claim(playerId) ? entries.get(key) : undefined),
    set: (playerId, key, value) => {
      if (claim(playerId)) entries.set(key, value);
    },
    clear: () => {
      entries.clear();
      owner = null;
    },
  };
}
