import { loadSignInEnded, readKey, StorageKeys } from '../platform/storage.ts';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, guardOf } from './guards.ts';

/**
 * What the device keeps of a sign-in: a member (the sign-in start decides whether they are
 * still signed in), the mark that the backend ended the last one, or nothing; null when the
 * storage cannot be read.
 */
export type KeptSignIn = 'member' | 'ended' | 'none' | null;

export async function keptSignIn(): Promise<KeptSignIn> {
  try {
    if ((await readKey(StorageKeys.playerId)) !== null) return 'member';
    return (await loadSignInEnded()) ? 'ended' : 'none';
  } catch {
    return null;
  }
}

/**
 * Where the page starts when it must not start where it was opened: at a signed-in screen
 * (the shell opens `/`) on a device that keeps no member, the root stack would only send
 * the start to the welcome screen (or, after a sign-in the backend ended, to the log-in that
 * says so), after the signed-in screen's code had loaded for nothing. Null to stay; also when
 * it is not known whether a member is kept, and the root stack decides.
 */
export function startAddress(pathname: string, kept: KeptSignIn): string | null {
  if (kept === 'member' || kept === null) return null;
  const screen = screenAt(pathname);
  return screen !== null && guardOf(screen) === 'signedIn' ? firstAllowedPath('signedOut', kept === 'ended') : null;
}
