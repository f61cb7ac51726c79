import type { LogInAnswer, TwoFactorChannel, TwoFactorMethod } from '../api/players.ts';
import { isApiError } from '../api/apiError.ts';
import { isTokenFresh, type StoredSession } from '../platform/storage.ts';

export const NICKNAME_MIN = 4;
export const NICKNAME_MAX = 24;

/** Ids of players made on the device before any backend knew them; this build makes none. */
export const PLACEHOLDER_PLAYER_PREFIX = 'placeholder-';

/** The log-in screens talk to the real backend: they show no placeholder notice. */
export const LOGIN_IS_REAL = true;

/** External sign-in providers are switched off in this build. */
export const PROVIDERS_ENABLED = false;

export type SignInProvider = never;

export function availableProviders(): readonly SignInProvider[] {
  return [];
}

/** Whether the welcome screen may offer signing in to an existing account through a provider. */
export function canOfferExistingAccount(): boolean {
  return PROVIDERS_ENABLED && availableProviders().length > 0;
}

export type NicknameCheck = 'tooShort' | 'tooLong' | 'ok';

export function validateNickname(text: string): NicknameCheck {
  const length = text.trim().length;
  if (length < NICKNAME_MIN) return 'tooShort';
  if (length > NICKNAME_MAX) return 'tooLong';
  return 'ok';
}

// A local part, the at sign, then two or more dot-separated labels, the last of two or more.
const EMAIL = /^[^\s@]+@(?:[^\s@.]+\.)+[^\s@.]{2,}$/;

export function isEmailAddress(text: string): boolean {
  return EMAIL.test(text.trim());
}

/** What the log-in screen accepts as the identifier: an e-mail address. */
export function isUsableIdentifier(text: string): boolean {
  return isEmailAddress(text);
}

export function isPlaceholderPlayerId(text: string): boolean {
  return text.startsWith(PLACEHOLDER_PLAYER_PREFIX);
}

/**
 * `unread`: the desktop's secret store would not give the token (a locked keyring), so whether
 * there is one is not known; none is used or renewed until it has been read again.
 */
export type TokenChoice = { use: string } | 'none' | 'renew' | 'unread';

/**
 * Which token a stored session starts with: its own while fresh, none for a placeholder, else a
 * renewed one. A token the secret store could not be read for is left unread for now: asking
 * without it would be refused, and a refusal signs the member out for good.
 */
export function chooseStartToken(session: StoredSession): TokenChoice {
  if (!session.token && session.tokenUnreadable) return 'unread';
  if (session.token && isTokenFresh(session.tokenIssuedAt)) return { use: session.token };
  if (isPlaceholderPlayerId(session.playerId)) return 'none';
  return 'renew';
}

// Refusals of the call rather than of the member: a time-out, a rate limit.
const NOT_A_REFUSAL: ReadonlySet<number> = new Set([408, 429]);

/**
 * The backend itself refused: a client status with the backend's own error body, which names
 * its code. Something in front of the backend (a proxy's 403 or 404 page, a 401 without the
 * code, a captive portal) says nothing about the member, and ends no sign-in.
 */
export function isBackendRefusal(error: unknown): boolean {
  return (
    isApiError(error) &&
    error.kind === 'client' &&
    error.status !== undefined &&
    !NOT_A_REFUSAL.has(error.status) &&
    typeof error.code === 'string' &&
    error.code !== ''
  );
}

// The backend's codes, on a claim, for a claim token that secures nothing (any more).
const CLAIM_TOKEN_REFUSALS: ReadonlySet<string> = new Set(['invalid_claim_token']);

/**
 * The backend's own refusal of the claim token itself (unknown to it, or used already), not of
 * what the claim asked for (an address in use, the terms) nor a stumble on the way.
 */
export function isClaimTokenRefusal(error: unknown): boolean {
  return isBackendRefusal(error) && isApiError(error) && CLAIM_TOKEN_REFUSALS.has(error.code ?? '');
}

export interface LogInResult {
  ok: boolean;
  requiresTwoFactor: boolean;
  twoFactorMethod: TwoFactorMethod;
  twoFactorMethods: TwoFactorMethod[];
  twoFactorSentTo: string | null;
  twoFactorPhone: string | null;
  /** Only when neither `ok` nor `requiresTwoFactor`: `errors.noPlayer`, a server message or an `errors.*` key. */
  error?: string;
}

const NO_FACTOR = {
  twoFactorMethod: 'authenticator',
  twoFactorMethods: ['authenticator'],
  twoFactorSentTo: null,
  twoFactorPhone: null,
} as const satisfies Partial<LogInResult>;

export function failedLogIn(error: string): LogInResult {
  return { ok: false, requiresTwoFactor: false, ...NO_FACTOR, twoFactorMethods: [...NO_FACTOR.twoFactorMethods], error };
}

export function signedInLogIn(): LogInResult {
  return { ok: true, requiresTwoFactor: false, ...NO_FACTOR, twoFactorMethods: [...NO_FACTOR.twoFactorMethods] };
}

/**
 * The second factor asked for, when the backend names none: the channel the member just asked
 * a code to be sent by (a code is on its way there, not in an authenticator app), else
 * `authenticator`. That one method when the backend lists none.
 */
export function twoFactorLogIn(answer: LogInAnswer, askedChannel?: TwoFactorChannel): LogInResult {
  const method = answer.twoFactorMethod ?? askedChannel ?? 'authenticator';
  return {
    ok: false,
    requiresTwoFactor: true,
    twoFactorMethod: method,
    twoFactorMethods: answer.twoFactorMethods ?? [method],
    twoFactorSentTo: answer.twoFactorSentTo,
    twoFactorPhone: answer.twoFactorPhone,
  };
}
