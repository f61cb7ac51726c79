import { driverFor, localKeys, OWED_REMOVALS_KEY, rewriteLocalStorage, SECRET_KEYS, settleOwedRemovals, wasSecretUnreadable } from './storageDriver.ts';
import { always, flag, key, maybeFlag, optional, or, shape, text, unread, type Read } from './shape.ts';

export { bumpSync, bumpSyncNow, onSync, useSyncedRefresh, SYNC_REFRESH_GAP_MS, type SyncChannel } from './storageSync.ts';

/** Keys of the session and of the small per-device records; every key starts with `op.`. */
export const StorageKeys = {
  claimToken: 'op.auth.claimToken',
  playerId: 'op.player.id',
  deviceId: 'op.device.id',
  token: 'op.auth.token',
  tokenIssuedAt: 'op.auth.issuedAt',
  nickname: 'op.player.nickname',
  imageUrl: 'op.player.imageUrl',
  locale: 'op.locale',
  deviceLocale: 'op.locale.device',
  valence: 'op.organism.valence',
  bondSynced: 'op.organism.bondSynced',
  accountStatus: 'op.account.status',
  accountStanding: 'op.account.standing',
  pendingLink: 'op.link.pending',
  claimChecked: 'op.link.claimChecked',
  talkCache: 'op.talk.cache',
  /** Not a secret: which secrets the desktop's store still has to delete. */
  secretRemovalsOwed: OWED_REMOVALS_KEY,
  /** A log-out has begun and is not done yet; its value says whether it clears the device. */
  logOutOwed: 'op.logOut.owed',
  /**
   * Not a secret, and nothing of the member: the backend ended the last sign-in on this device,
   * so a start without a session goes to the log-in, which says so. In the web view's storage,
   * so a start knows it while the desktop's keyring (with the claim token) is still locked.
   */
  signInEnded: 'op.auth.signInEnded',
} as const;

/** A token is used unchanged for 23 hours after this device stored it, then renewed at start. */
export const TOKEN_FRESH_MS = 82_800_000;

export interface StoredSession {
  playerId: string;
  token: string | null;
  /** No token, because the desktop's secret store could not be read (locked, failing): whether there is one is not known. */
  tokenUnreadable?: boolean;
  tokenIssuedAt: number | null;
  nickname: string | null;
  imageUrl: string | null;
}

export interface SessionUpdate {
  playerId: string;
  token?: string | null;
  nickname?: string | null;
  imageUrl?: string | null;
}

/** What the talk area keeps of the chat service between page lives: without its key and user it is none. */
export const readTalkCache = shape({ apiKey: key(text), userId: key(text), identityId: optional(text), name: optional(text), image: optional(text) });
export type TalkCache = Read<typeof readTalkCache>;

/**
 * A member cache as it was stored: whose it is, and its items, which the list that stored
 * them reads by its own shape (another version, or a damaged file, may have written them).
 */
export const readMemberCache = shape({ playerId: key(text), items: key(unread) });

/**
 * A log-out an earlier page life began: a mark that cannot be read still means one, and the one
 * that leaves the least behind. `byRefusal`: the sign-out of a sign-in the backend refused, which
 * leaves the way back (the claim token and the mark that the sign-in ended).
 */
export const readOwedLogOut = always(shape({ clearDevice: or(maybeFlag, true), byRefusal: flag }));

export interface MemberCache<T> {
  /** The items stored for this player, unread, or null (nothing stored, another player's, unreadable). */
  load(playerId: string): Promise<unknown>;
  save(playerId: string, items: T): Promise<void>;
}

const SESSION_KEYS = [
  StorageKeys.playerId,
  StorageKeys.deviceId,
  StorageKeys.claimToken,
  StorageKeys.token,
  StorageKeys.tokenIssuedAt,
  StorageKeys.nickname,
  StorageKeys.imageUrl,
] as const;

/** Reads one key; absent or unreadable gives null. */
export function readKey(key: string): Promise<string | null> {
  return driverFor(key).get(key);
}

/** Writes one key, or removes it for null; a failure is dropped. */
export function writeKey(key: string, value: string | null): Promise<void> {
  const driver = driverFor(key);
  return value === null ? driver.remove(key) : driver.set(key, value);
}

function removeKey(key: string): Promise<void> {
  return driverFor(key).remove(key);
}

function finiteNumber(text: string | null): number | null {
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

export async function loadSession(): Promise<StoredSession | null> {
  const playerId = await readKey(StorageKeys.playerId);
  if (playerId === null) return null;
  const [token, issuedAt, nickname, imageUrl] = await Promise.all([
    readKey(StorageKeys.token),
    readKey(StorageKeys.tokenIssuedAt),
    readKey(StorageKeys.nickname),
    readKey(StorageKeys.imageUrl),
  ]);
  const unreadable = token === null && wasSecretUnreadable(StorageKeys.token);
  return { playerId, token, ...(unreadable ? { tokenUnreadable: true } : {}), tokenIssuedAt: finiteNumber(issuedAt), nickname, imageUrl };
}

export async function saveSession({ playerId, token, nickname, imageUrl }: SessionUpdate): Promise<void> {
  const writes = [writeKey(StorageKeys.playerId, playerId)];
  if (token) {
    writes.push(writeKey(StorageKeys.token, token), writeKey(StorageKeys.tokenIssuedAt, String(Date.now())));
  }
  // Empty values never wipe what is stored: a partial answer must not erase the profile.
  if (nickname) writes.push(writeKey(StorageKeys.nickname, nickname));
  if (imageUrl) writes.push(writeKey(StorageKeys.imageUrl, imageUrl));
  await Promise.all(writes);
}

/**
 * Removes the seven session keys and nothing else. `keepClaimToken` leaves the claim token: a
 * sign-in the backend refused must not take the one way back to an account without e-mail.
 */
export async function clearSession({ keepClaimToken = false }: { keepClaimToken?: boolean } = {}): Promise<void> {
  await Promise.all(SESSION_KEYS.filter((key) => !keepClaimToken || key !== StorageKeys.claimToken).map(removeKey));
}

/**
 * What the device keeps through a log-out: nothing in these tells anything about the member
 * who leaves (the language the device itself asked for, the secret removals still owed, the
 * log-out itself until its last step, an invitation link opened on the device before anybody
 * signed in, the backend's code-signing keys for scans made offline).
 */
const DEVICE_KEYS: ReadonlySet<string> = new Set([
  StorageKeys.deviceLocale,
  'op.barcode-keys',
  StorageKeys.secretRemovalsOwed,
  StorageKeys.logOutOwed,
  StorageKeys.pendingLink,
  StorageKeys.claimChecked,
]);

/** What the sign-out of a sign-in the backend refused leaves beside the device's own keys: the way back. */
const WAY_BACK_KEYS: ReadonlySet<string> = new Set([StorageKeys.claimToken, StorageKeys.signInEnded]);

/**
 * The last step of a log-out: removes every stored key but the device's own, so the member's
 * cached lists, queues, talk cache, bond and credentials are gone from the web view's storage
 * and from the desktop's secret store. `byRefusal` keeps the way back as well.
 */
export async function clearMemberTraces({ byRefusal = false }: { byRefusal?: boolean } = {}): Promise<void> {
  const keys = new Set([...localKeys(), ...SECRET_KEYS]);
  const kept = (key: string) => DEVICE_KEYS.has(key) || (byRefusal && WAY_BACK_KEYS.has(key));
  await Promise.all([...keys].filter((key) => !kept(key)).map(removeKey));
}

/**
 * After a log-out: what was removed from the web view's storage leaves its files on disk too
 * (inside the shell; a browser keeps its own). What is still stored stays. Never fails.
 */
export function forgetRemovedValues(): Promise<void> {
  return rewriteLocalStorage();
}

/** Carries out the secret-store removals that failed in an earlier page life; never fails. */
export function settleSecretRemovals(): Promise<void> {
  return settleOwedRemovals();
}

export interface OwedLogOut {
  clearDevice: boolean;
  /** The sign-out of a sign-in the backend refused: the claim token and the mark that the sign-in ended stay. */
  byRefusal?: boolean;
}

/** Notes, before its first step, that a log-out is under way, for a start to finish it if the page ends first. */
export function noteLogOutOwed({ clearDevice, byRefusal = false }: OwedLogOut): Promise<void> {
  return writeJson(StorageKeys.logOutOwed, { clearDevice, byRefusal });
}

/**
 * The log-out an earlier page life began and did not finish, or null. A mark that cannot be
 * read still means a log-out, and the one that leaves the least behind.
 */
export async function loadOwedLogOut(): Promise<OwedLogOut | null> {
  const text = await readKey(StorageKeys.logOutOwed);
  if (text === null) return null;
  return readOwedLogOut(parseJson(text));
}

/** The last step of a log-out: nothing of it is owed any more. */
export function settleLogOut(): Promise<void> {
  return removeKey(StorageKeys.logOutOwed);
}

export function saveClaimToken(claimToken: string): Promise<void> {
  return writeKey(StorageKeys.claimToken, claimToken);
}

export function loadClaimToken(): Promise<string | null> {
  return readKey(StorageKeys.claimToken);
}

export function clearClaimToken(): Promise<void> {
  return removeKey(StorageKeys.claimToken);
}

/**
 * The kept claim token, and whether the desktop's secret store could not be asked for it (a
 * locked keyring): then whether there is one is not known until it opens.
 */
export async function readClaimToken(): Promise<{ claimToken: string | null; unreadable: boolean }> {
  const claimToken = await readKey(StorageKeys.claimToken);
  return { claimToken, unreadable: claimToken === null && wasSecretUnreadable(StorageKeys.claimToken) };
}

/** The backend ended the sign-in on this device (see `StorageKeys.signInEnded`). */
export function noteSignInEnded(): Promise<void> {
  return writeKey(StorageKeys.signInEnded, '1');
}

export async function loadSignInEnded(): Promise<boolean> {
  return (await readKey(StorageKeys.signInEnded)) !== null;
}

/** A new sign-in, or nothing left to come back to: a start no longer says that the sign-in ended. */
export function clearSignInEnded(): Promise<void> {
  return removeKey(StorageKeys.signInEnded);
}

export function isTokenFresh(issuedAt: number | null): boolean {
  if (typeof issuedAt !== 'number' || !Number.isFinite(issuedAt) || issuedAt === 0) return false;
  return Date.now() - issuedAt < TOKEN_FRESH_MS;
}

/** Lower-case 8-4-4-4-12 hex of 16 bytes, with the version-4 and variant bits set. */
export function uuidV4FromBytes(bytes: Uint8Array): string {
  const b = Array.from(bytes.slice(0, 16));
  b[6] = ((b[6] ?? 0) & 0x0f) | 0x40;
  b[8] = ((b[8] ?? 0) & 0x3f) | 0x80;
  const hex = b.map((n) => n.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20, 32)}`;
}

function newDeviceId(): string {
  const cryptoApi = globalThis.crypto as Crypto | undefined;
  if (typeof cryptoApi?.randomUUID === 'function') return cryptoApi.randomUUID();
  const bytes = new Uint8Array(16);
  if (typeof cryptoApi?.getRandomValues === 'function') cryptoApi.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  return uuidV4FromBytes(bytes);
}

export async function getOrCreateDeviceId(): Promise<string> {
  const stored = await readKey(StorageKeys.deviceId);
  if (stored) return stored;
  const id = newDeviceId();
  await writeKey(StorageKeys.deviceId, id);
  return id;
}

export function loadLocalePreference(): Promise<string | null> {
  return readKey(StorageKeys.locale);
}

export function saveLocalePreference(locale: string | null): Promise<void> {
  return writeKey(StorageKeys.locale, locale);
}

export function loadLastDeviceLocale(): Promise<string | null> {
  return readKey(StorageKeys.deviceLocale);
}

export function saveLastDeviceLocale(locale: string): Promise<void> {
  return writeKey(StorageKeys.deviceLocale, locale);
}

export async function loadValence(): Promise<number | null> {
  return finiteNumber(await readKey(StorageKeys.valence));
}

export function saveValence(value: number): Promise<void> {
  return writeKey(StorageKeys.valence, String(value));
}

export async function loadBondSynced(): Promise<number | null> {
  return finiteNumber(await readKey(StorageKeys.bondSynced));
}

export function saveBondSynced(value: number): Promise<void> {
  return writeKey(StorageKeys.bondSynced, String(value));
}

export function loadAccountStatus(): Promise<string | null> {
  return readKey(StorageKeys.accountStatus);
}

export function saveAccountStatus(json: string): Promise<void> {
  return writeKey(StorageKeys.accountStatus, json);
}

export function clearAccountStatus(): Promise<void> {
  return removeKey(StorageKeys.accountStatus);
}

export function loadAccountStanding(): Promise<string | null> {
  return readKey(StorageKeys.accountStanding);
}

export function saveAccountStanding(json: string | null): Promise<void> {
  return writeKey(StorageKeys.accountStanding, json);
}

/** Writes a value as JSON text; a value that cannot be encoded is dropped like a failed write. */
async function writeJson(key: string, value: unknown): Promise<void> {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  await writeKey(key, text);
}

/** A stored JSON text as a value, for a reader to read; nothing stored or a text that is no JSON is null. */
export function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}


export async function loadTalkCache(): Promise<TalkCache | null> {
  return readTalkCache(parseJson(await readKey(StorageKeys.talkCache)));
}

export function saveTalkCache(cache: TalkCache | null): Promise<void> {
  return cache === null ? removeKey(StorageKeys.talkCache) : writeJson(StorageKeys.talkCache, cache);
}

/** A per-player list kept under `op.<name>`; a record of another player answers as nothing. */
export function createMemberCache<T>(name: string): MemberCache<T> {
  const key = `op.${name}`;
  return {
    async load(playerId) {
      const record = readMemberCache(parseJson(await readKey(key)));
      return record === null || record.playerId !== playerId ? null : record.items;
    },
    save(playerId, items) {
      return writeJson(key, { playerId, savedAt: Date.now(), items });
    },
  };
}

let adoptedSession: string | null = null;

/** Registration leaves its app-session id here for the app-session provider's next open. */
export function setAdoptedSession(id: string | null): void {
  adoptedSession = id;
}

export function takeAdoptedSession(): string | null {
  const id = adoptedSession;
  adoptedSession = null;
  return id;
}
