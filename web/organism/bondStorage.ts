import * as storage from '../platform/storage.ts';

// Where the bond is kept on the device. The two stored values belong to the player who
// was signed in when they were written (or to nobody, before sign-in): values written
// for another player read as nothing, so one member's bond never reaches the next member
// on the same device.

const OWNER_KEY = 'op.organism.owner';

/**
 * The player whose bond is in force: the signed-in one, or "" before sign-in. Only the
 * player id is read: the whole session would fetch the bearer token from the desktop's
 * secret store on every save.
 */
export async function currentBondOwner(): Promise<string> {
  return (await storage.readKey(storage.StorageKeys.playerId)) ?? '';
}

export interface StoredBond {
  valence: number | null;
  synced: number | null;
}

export async function loadBond(owner: string): Promise<StoredBond> {
  // Values without an owner predate this rule; whose they are cannot be known.
  if ((await storage.readKey(OWNER_KEY)) !== owner) return { valence: null, synced: null };
  const [valence, synced] = await Promise.all([storage.loadValence(), storage.loadBondSynced()]);
  return { valence, synced };
}

// Taking the values over for a new owner drops the other one, so it cannot be read back.
async function claim(owner: string, keep: 'valence' | 'synced'): Promise<void> {
  if ((await storage.readKey(OWNER_KEY)) === owner) return;
  await storage.writeKey(OWNER_KEY, owner);
  await storage.writeKey(keep === 'valence' ? storage.StorageKeys.bondSynced : storage.StorageKeys.valence, null);
}

export async function saveValence(owner: string, value: number): Promise<void> {
  await claim(owner, 'valence');
  await storage.saveValence(value);
}

export async function saveBondSynced(owner: string, value: number): Promise<void> {
  await claim(owner, 'synced');
  await storage.saveBondSynced(value);
}
