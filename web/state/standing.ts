import { useSyncExternalStore } from 'react';
import { loadAccountStanding, parseJson, saveAccountStanding } from '../platform/storage.ts';
import { always, key, oneOf, shape, text } from '../api/answer.ts';
import { reportStandingTo } from '../api/request.ts';
import { readBan, type Ban } from '../api/ban.ts';
import { isRetiredToken } from './sessionEra.ts';
import { isTokenRefusal, noteTokenRefused } from './tokenRefusal.ts';

export type AccountStanding =
  | { kind: 'gone'; supportEmail: string | null }
  | { kind: 'suspended'; supportEmail: string | null; ban: Ban }
  | null;

type Listener = () => void;

let standing: AccountStanding = null;
let hydrated = false;
const listeners = new Set<Listener>();

/**
 * What a refusal's body tells the standing: where to write (an empty address names none, and
 * the notice names the default one), and the ban of a suspension.
 */
export const readRefusalBody = always(shape({ supportEmail: text, ban: readBan }));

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
  const { supportEmail, ban } = readRefusalBody(body);
  if (status === 401 && code === 'account_not_found') {
    setStanding({ kind: 'gone', supportEmail });
  } else if (status === 403 && code === 'account_suspended' && ban !== null) {
    setStanding({ kind: 'suspended', supportEmail, ban });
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
  const normalised = readBan(ban);
  if (standing?.kind === 'suspended' && normalised !== null) setStanding({ ...standing, ban: normalised });
}

export function clearStanding(): void {
  setStanding(null);
}

/** The standing as it was stored: a suspension counts only with its ban. */
export const readStoredStanding = shape({ kind: key(oneOf(['gone', 'suspended'] as const)), supportEmail: text, ban: readBan });

function storedStanding(stored: string): AccountStanding {
  const record = readStoredStanding(parseJson(stored));
  if (record === null) return null;
  const { kind, supportEmail, ban } = record;
  if (kind === 'gone') return { kind, supportEmail };
  return ban === null ? null : { kind, supportEmail, ban };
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

// The API layer sits below this store; it hands over the standing it learns through this hook.
// An answer to a call of a sign-in that has ended (a sign-out began, a new token replaced the
// one it was made with) lands for a member who has left: it changes no standing, and a
// refusal of its token ends no sign-in.
reportStandingTo({
  refused(status, code, body, token) {
    if (isRetiredToken(token)) return;
    noteRefusal(status, code, body);
    if (isTokenRefusal(status, code)) noteTokenRefused(token);
  },
  accepted(token) {
    if (!isRetiredToken(token)) noteAccepted();
  },
});
