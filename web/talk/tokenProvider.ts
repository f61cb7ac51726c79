import { fetchTalkToken } from '../api/talk.ts';
import { currentSessionEra } from '../state/answerGuard.ts';
import type { TokenProvider } from './sdk/types.ts';

export const SIGNED_OUT = 'signed out';

/**
 * The token provider of one connection run. The libraries call it whenever the service
 * wants a fresh token, possibly long after the run began: it asks for the identity the run
 * connected as (never whichever identity is selected by then), with the bearer token current
 * at the moment of the call, and fails "signed out" without either, or once the sign-in
 * session of the run has ended. The token is handed to the library and kept nowhere.
 */
export function makeTokenProvider(identityId: string | null, bearerToken: () => string | null): TokenProvider {
  const era = currentSessionEra();
  return async () => {
    const token = bearerToken();
    if (!token || !identityId || currentSessionEra() !== era) throw new Error(SIGNED_OUT);
    return (await fetchTalkToken(token, identityId)).token;
  };
}
