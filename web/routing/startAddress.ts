import { readKey, StorageKeys } from '../platform/storage.ts';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, guardOf } from './guards.ts';

/**
 * Whether the device keeps a member at all (the sign-in start decides whether they are still
 * signed in); null when the storage cannot be read.
 */
export async function keepsMember(): Promise<boolean | null> {
  try {
    return (await readKey(StorageKeys.playerId)) !== null;
  } catch {
    return null;
  }
}

/**
 * Where the page starts when it must not start where it was opened: at a signed-in screen
 * (the shell opens `/`) on a device that keeps no member, the root stack would only send
 * the start to the welcome screen, after the signed-in screen's code had loaded for nothing.
 * Null to stay; also when it is not known whether a member is kept, and the root stack decides.
 */
export function startAddress(pathname: string, memberKept: boolean | null): string | null {
  if (memberKept !== false) return null;
  const screen = screenAt(pathname);
  return screen !== null && guardOf(screen) === 'signedIn' ? firstAllowedPath('signedOut') : null;
}
