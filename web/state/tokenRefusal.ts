// The backend's word that a sign-in is over: a call made with the member's token answered 401
// with one of its codes for a token it no longer takes. Told by the standing reporter (which
// sees every answer to a call made with a token); the sign-in store listens.

const TOKEN_REFUSAL_CODES: ReadonlySet<string> = new Set(['invalid_token', 'token_expired', 'not_authenticated']);

/** A refusal of the token itself, not of what the call asked for. */
export function isTokenRefusal(status: number, code: string | undefined): boolean {
  return status === 401 && code !== undefined && TOKEN_REFUSAL_CODES.has(code);
}

type Listener = (token: string) => void;
const listeners = new Set<Listener>();

/** Told of a call made with `token` that the backend refused as a token it no longer takes. */
export function noteTokenRefused(token: string): void {
  for (const listener of [...listeners]) {
    try {
      listener(token);
    } catch {
      // Told from inside a call's exchange: a listener must not break it.
    }
  }
}

export function onTokenRefused(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
