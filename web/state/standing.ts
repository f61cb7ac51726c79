import { useSyncExternalStore } from 'react';
import { loadAccountStanding, saveAccountStanding } from './storage.ts';

export interface BanAppeal {
  filedUtc: string;
  text: string;
}

export interface Ban {
  id: string;
  reason: string;
  bannedUtc: string;
  permanent: boolean;
  endsUtc?: string;
  reasonText?: string;
  appealable?: boolean;
  appeal?: BanAppeal;
}

export type AccountStanding =
  | { kind: 'gone'; supportEmail: string | null }
  | { kind: 'suspended'; supportEmail: string | null; ban: Ban }
  | null;

type Listener = () => void;

let standing: AccountStanding = null;
let hydrated = false;
const listeners = new Set<Listener>();

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A ban counts only with its four required fields present and of the right types. */
export function isValidBan(value: unknown): value is Ban {
  return (
    isRecord(value) &&
    typeof value.id === 'string' &&
    typeof value.reason === 'string' &&
    typeof value.bannedUtc === 'string' &&
    typeof value.permanent === 'boolean'
  );
}

function supportEmailOf(body: unknown): string | null {
  return isRecord(body) && typeof body.supportEmail === 'string' ? body.supportEmail : null;
}

function setStanding(next: AccountStanding, persist = true): void {
  const changed = JSON.stringify(next) !== JSON.stringify(standing);
  standing = next;
  if (!changed) return;
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // request() reports standing from inside its own exchange; a listener must not break it.
    }
  }
  if (persist) void saveAccountStanding(next === null ? null : JSON.stringify(next));
}

export function getAccountStanding(): AccountStanding {
  return standing;
}

export function subscribeStanding(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Told by request() of every failed call that carried a token. */
export function noteRefusal(status: number, code: string | undefined, body: unknown): void {
  const supportEmail = supportEmailOf(body);
  if (status === 401 && code === 'account_not_found') {
    setStanding({ kind: 'gone', supportEmail });
  } else if (status === 403 && code === 'account_suspended' && isRecord(body) && isValidBan(body.ban)) {
    setStanding({ kind: 'suspended', supportEmail, ban: body.ban });
  }
}

/** Told by request() of every successful call that carried a token. */
export function noteAccepted(): void {
  if (standing !== null) setStanding(null);
}

/** The token renewal was refused: the account is gone, still pointing at the known support address. */
export function noteGone(): void {
  setStanding({ kind: 'gone', supportEmail: standing?.supportEmail ?? null });
}

/** Takes the ban that an appeal call answered with; only a suspended standing has one. */
export function noteBan(ban: Ban): void {
  if (standing?.kind === 'suspended') setStanding({ ...standing, ban });
}

export function clearStanding(): void {
  setStanding(null);
}

function storedStanding(text: string): AccountStanding {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(parsed)) return null;
  const supportEmail = typeof parsed.supportEmail === 'string' ? parsed.supportEmail : null;
  if (parsed.kind === 'gone') return { kind: 'gone', supportEmail };
  if (parsed.kind === 'suspended' && isValidBan(parsed.ban)) return { kind: 'suspended', supportEmail, ban: parsed.ban };
  return null;
}

/** Loads the stored standing once per page life, so that a reload shows the notice at once. */
export async function hydrateStanding(): Promise<void> {
  if (hydrated) return;
  hydrated = true;
  const text = await loadAccountStanding();
  // A refusal that arrived while the read ran is newer than the stored copy.
  if (text === null || standing !== null) return;
  const stored = storedStanding(text);
  if (stored !== null) setStanding(stored, false);
}

/** The current account standing; the component re-renders on every change. */
export function useAccountStanding(): AccountStanding {
  return useSyncExternalStore(subscribeStanding, getAccountStanding, getAccountStanding);
}
