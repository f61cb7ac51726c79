import { readKey, StorageKeys } from '../state/storage.ts';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, guardOf } from './guards.ts';

/** Whether the device keeps a member at all (the sign-in start decides whether they are still signed in). */
async function keepsMember(): Promise<boolean> {
  return (await readKey(StorageKeys.playerId)) !== null;
}

/**
 * Where the page starts when it must not start where it was opened: at a signed-in screen
 * (the shell opens `/`) on a device that keeps no member, the root stack would only send
 * the start to the welcome screen, after the signed-in screen's code had loaded for nothing.
 * Null to stay; also when the storage cannot be read, and the root stack decides.
 */
export async function startAddress(pathname: string, hasMember: () => Promise<boolean> = keepsMember): Promise<string | null> {
  const screen = screenAt(pathname);
  if (screen === null || guardOf(screen) !== 'signedIn') return null;
  try {
    return (await hasMember()) ? null : firstAllowedPath('signedOut');
  } catch {
    return null;
  }
}
