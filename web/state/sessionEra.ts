// The sign-in session every late-answer guard (answerGuard.ts) is bound to, and the tokens of
// sessions that have ended. On its own so that the sign-in store and the standing, which the
// first screen loads, do not carry the guards of the signed-in stores with them.

let sessionEra = 0;

/**
 * Ends the current sign-in session for every guard on the page: raised by log-out and by
 * every change of the bearer token, so no answer made for one member reaches the next.
 */
export function endSessionEra(): void {
  sessionEra += 1;
}

/** The number of the current sign-in session (see `endSessionEra`). */
export function currentSessionEra(): number {
  return sessionEra;
}

// Bearer tokens of sign-in sessions that have ended on this page: what a call made with one
// learns (a refusal, an acceptance) belongs to a member who has left, or to a token replaced.
const retiredTokens = new Set<string>();

/** The session of this token has ended (a sign-out began, or a new token replaced it). */
export function retireToken(token: string | null | undefined): void {
  if (token) retiredTokens.add(token);
}

export function isRetiredToken(token: string | null | undefined): boolean {
  return typeof token === 'string' && retiredTokens.has(token);
}

/**
 * The token a store holds, unless its session has ended: a log-out retires the token as it
 * begins, while the sign-in store still holds it, so nothing started meanwhile acts (and writes
 * what it learns) for the member who is leaving.
 */
export function liveToken(ref: { readonly current: string | null }): string | null {
  const held = ref.current;
  return held !== null && !isRetiredToken(held) ? held : null;
}
