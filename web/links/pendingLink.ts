import { readKey, StorageKeys, writeKey } from '../platform/storage.ts';
import { isJoinToken } from './joinLinks.ts';

export const PENDING_LINK_KEY = StorageKeys.pendingLink;
export const CLAIM_CHECKED_KEY = StorageKeys.claimChecked;

// Storage never throws (a failed read is absent, a failed write is dropped), so neither do these.

/** The join token kept for after sign-in; anything stored that is no token counts as none. */
export async function loadPendingLink(): Promise<string | null> {
  const stored = await readKey(PENDING_LINK_KEY);
  return isJoinToken(stored) ? stored : null;
}

export function savePendingLink(token: string | null): Promise<void> {
  return writeKey(PENDING_LINK_KEY, token);
}

/**
 * Removes the pending link. Given the token of the invitation that lets it go, only while the
 * slot still holds that token: a newer link kept meanwhile (handed over while that
 * invitation was on screen) stays, to be shown next.
 */
export async function clearPendingLink(token?: string): Promise<void> {
  if (token !== undefined && (await readKey(PENDING_LINK_KEY)) !== token) return;
  await writeKey(PENDING_LINK_KEY, null);
}

export async function wasClaimChecked(): Promise<boolean> {
  return (await readKey(CLAIM_CHECKED_KEY)) === '1';
}

/** Not called in this build. */
export function markClaimChecked(): Promise<void> {
  return writeKey(CLAIM_CHECKED_KEY, '1');
}
