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
