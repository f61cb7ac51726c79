import { clearMemberRecords } from './memberRecords.ts';
import { clearStanding } from './standing.ts';
import {
  clearMemberTraces,
  clearSession,
  forgetRemovedValues,
  loadOwedLogOut,
  noteLogOutOwed,
  noteSignInEnded,
  saveLocalePreference,
  settleLogOut,
  type OwedLogOut,
} from '../platform/storage.ts';

/**
 * The stored side of signing out: the session keys and the account standing go. A sign-in the
 * backend refused keeps the claim token, the one way back to an account without e-mail (the
 * claim needs no bearer token).
 */
export async function clearStoredSession({ keepClaimToken = false }: { keepClaimToken?: boolean } = {}): Promise<void> {
  await clearSession({ keepClaimToken });
  clearStanding();
}

/**
 * What a log-out removes from the device, step by step. It is owed from before the first
 * step until after the last, so a page that ends in between (the window quits, the web
 * process dies, the secret store never answers) leaves it to the next start, which runs the
 * same steps again. `signOut` ends the session: a running page passes the auth provider's,
 * which also shows the member as signed out.
 *
 * `byRefusal`: the backend refused the member's sign-in. The same steps, so that the two never
 * differ in what they leave, but the way back stays: the claim token, and the mark that tells
 * the next start that the sign-in ended.
 */
export async function forgetMember(
  { clearDevice, byRefusal = false }: OwedLogOut,
  signOut: () => Promise<void> = () => clearStoredSession({ keepClaimToken: byRefusal }),
): Promise<void> {
  await noteLogOutOwed({ clearDevice, byRefusal });
  if (byRefusal) await noteSignInEnded();
  await clearMemberRecords();
  await saveLocalePreference(null).catch(() => undefined);
  await signOut();
  // Whatever a provider wrote for the member on its way out goes with the rest.
  if (clearDevice) await clearMemberTraces({ byRefusal });
  await forgetRemovedValues();
  await settleLogOut();
}

/**
 * At start, before the session is read: finishes the log-out an earlier page life began. A
 * secret the store does not delete now stays owed to it; the rest is done, and the start goes
 * on signed out.
 */
export async function finishOwedLogOut(): Promise<void> {
  const owed = await loadOwedLogOut();
  if (owed !== null) await forgetMember(owed);
}
