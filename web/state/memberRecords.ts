import { IDENTITY_STATE_KEY } from './identityStateKey.ts';
import { clearAccountStatus, writeKey } from '../platform/storage.ts';

/**
 * Removes what the device keeps of a member beyond the session keys: the account status and
 * the identity state. Whoever signs in next on the device then starts from nothing of theirs.
 */
export async function clearMemberRecords(): Promise<void> {
  await clearAccountStatus();
  await writeKey(IDENTITY_STATE_KEY, null);
}

/**
 * What a log-in with an e-mail address and a password knows of the member before the backend
 * has said anything more: the login address, and that a password is set. The identity state
 * starts from that (nothing of anyone before is kept), so the member is not asked to secure
 * the account while its status is not known yet.
 */
export async function keepLogInCredentials(email: string): Promise<void> {
  await writeKey(IDENTITY_STATE_KEY, JSON.stringify({ identities: [], selectedId: null, credentials: { email: email.trim(), hasPassword: true } }));
}
