import type { ServerIdentity } from '../api/identities.ts';
import { always, finite, flag, key, list, maybe, maybeFlag, or, shape, text, type Reader } from '../api/answer.ts';

/** Ids of identities made on the device before the backend's list arrived. */
export const LOCAL_IDENTITY_PREFIX = 'local-';
export { IDENTITY_STATE_KEY } from './identityStateKey.ts';
export { claimFailure, type ClaimResult } from './claimFailure.ts';

export interface Identity {
  id: string;
  name: string;
  imageUrl: string | null;
  isDefault: boolean;
  proximityEnabled?: boolean;
  ownerPlayerId?: string;
  shared?: boolean;
  isVerified?: boolean;
  createdAt: number;
}

export interface Credentials {
  email: string | null;
  hasPassword: boolean;
}

export interface IdentityState {
  identities: Identity[];
  selectedId: string | null;
  credentials: Credentials;
}

export const EMPTY_STATE: IdentityState = { identities: [], selectedId: null, credentials: { email: null, hasPassword: false } };

export function isLocalIdentityId(id: string): boolean {
  return id.startsWith(LOCAL_IDENTITY_PREFIX);
}

function randomBase36(length: number): string {
  const bytes = new Uint8Array(length);
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => (b % 36).toString(36)).join('');
}

export function fromServer(identity: ServerIdentity, now = Date.now()): Identity {
  return {
    id: identity.id,
    name: identity.nickname,
    imageUrl: identity.imageUrl,
    isDefault: identity.isDefault,
    proximityEnabled: identity.proximityEnabled ?? false,
    ownerPlayerId: identity.ownerPlayerId,
    shared: identity.shared ?? false,
    isVerified: identity.isVerified ?? false,
    createdAt: now,
  };
}

/** The placeholder shown until the backend's list arrives. */
export function makeIdentity(name: string, now = Date.now()): Identity {
  return { id: `${LOCAL_IDENTITY_PREFIX}${randomBase36(8)}`, name: name.trim(), imageUrl: null, isDefault: true, createdAt: now };
}


/**
 * One identity as it was stored (another version, or a damaged file, may have written it): a
 * name, a picture or a flag of another type reads as missing, and an entry without a text id,
 * which could never be selected or addressed, is left out.
 */
export const readStoredIdentity: Reader<Identity | null> = shape({
  id: key(text),
  name: or(text, ''),
  imageUrl: text,
  isDefault: flag,
  proximityEnabled: maybeFlag,
  ownerPlayerId: maybe(text),
  shared: maybeFlag,
  isVerified: maybeFlag,
  createdAt: or(finite, 0),
});

/** The stored identity state, read forgivingly: whatever does not fit falls back to the empty form. */
export const readIdentityState: Reader<IdentityState> = always(
  shape({
    identities: list(readStoredIdentity),
    selectedId: text,
    credentials: always(shape({ email: text, hasPassword: flag })),
  }),
);

/** Reads the stored state forgivingly: whatever does not fit falls back to the empty form. */
export function parseIdentityState(text: string | null): IdentityState {
  if (text === null) return EMPTY_STATE;
  try {
    return readIdentityState(JSON.parse(text));
  } catch {
    return EMPTY_STATE;
  }
}

/** The selected identity, else the first; none for an empty list. */
/**
 * The identity to act as: the chosen one unless it is a placeholder (or no longer the
 * member's), else the selected one.
 */
export function actingIdentity(chosenId: string | null, identities: readonly Identity[], selected: Identity | null): Identity | null {
  const chosen = chosenId === null || isLocalIdentityId(chosenId) ? undefined : identities.find((i) => i.id === chosenId);
  return chosen ?? selected ?? null;
}

/** A placeholder identity has no backend record to act as. */
export function canActAs(identity: Identity | null): identity is Identity {
  return identity !== null && !isLocalIdentityId(identity.id);
}

export function selectedIdentity(state: IdentityState): Identity | null {
  return state.identities.find((i) => i.id === state.selectedId) ?? state.identities[0] ?? null;
}

export function needsCredentials(state: IdentityState): boolean {
  return !state.credentials.email || !state.credentials.hasPassword;
}

/** The default identity's id, else the first's, else null. */
export function fallbackSelection(identities: readonly Identity[]): string | null {
  return (identities.find((i) => i.isDefault) ?? identities[0])?.id ?? null;
}

/** The backend's list replaces the whole list; an empty one changes nothing. */
export function withSyncedList(state: IdentityState, list: readonly Identity[]): IdentityState {
  if (list.length === 0) return state;
  const keep = state.selectedId !== null && list.some((i) => i.id === state.selectedId);
  return { ...state, identities: [...list], selectedId: keep ? state.selectedId : fallbackSelection(list) };
}

/** Adds a new identity at the end (replacing one with its id) and selects it. */
export function withAdded(state: IdentityState, identity: Identity): IdentityState {
  return { ...state, identities: [...state.identities.filter((i) => i.id !== identity.id), identity], selectedId: identity.id };
}

export function withRemoved(state: IdentityState, id: string): IdentityState {
  const identities = state.identities.filter((i) => i.id !== id);
  const wasSelected = selectedIdentity(state)?.id === id;
  return { ...state, identities, selectedId: wasSelected ? fallbackSelection(identities) : state.selectedId };
}

export function withChanged(state: IdentityState, id: string, change: Partial<Identity>): IdentityState {
  return { ...state, identities: state.identities.map((i) => (i.id === id ? { ...i, ...change } : i)) };
}
