import { answerOf, key, shape, text } from './answer.ts';
import { request } from './request.ts';

// The token renewal of a kept member. Apart from the other sign-in calls (players.ts): a start
// makes it, while the welcome screen makes none of them.

/**
 * A new token for a stored player. `proof` is the token being renewed (an expired one will
 * do): the player id alone is no secret, so the backend wants one of the player's own
 * tokens before it issues another. The renewal says nothing of the account's standing (it
 * succeeds for a suspended player too), so its success leaves a stored suspension alone.
 */
export async function requestToken(uniquePlayerId: string, proof: string | null): Promise<string> {
  const answer = await request('/api/auth', { method: 'POST', token: proof, keepStanding: true, body: { uniquePlayerId, steamID: 0 } });
  return answerOf(readTokenAnswer, answer, 'a token renewal').token;
}

export const readTokenAnswer = shape({ token: key(text) });
