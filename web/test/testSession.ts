// Test support only: a stored session as an earlier page life would have left it.
import { StorageKeys } from '../platform/storage.ts';
import type { FakeStorage } from './testStorage.ts';

export const HOUR_MS = 3_600_000;

export function storeSession(
  storage: FakeStorage,
  session: { playerId: string; token?: string; ageMs?: number; nickname?: string },
): void {
  storage.setItem(StorageKeys.playerId, session.playerId);
  if (session.token !== undefined) {
    storage.setItem(StorageKeys.token, session.token);
    storage.setItem(StorageKeys.tokenIssuedAt, String(Date.now() - (session.ageMs ?? 0)));
  }
  if (session.nickname !== undefined) storage.setItem(StorageKeys.nickname, session.nickname);
}
