// Test support only: the session as sign-in and the identity store would give it to the
// social stores. Mock `./socialSession.ts` with this module; each test signs in whom it needs.
import type { TestPlayer } from './testBackend.ts';
import type { SocialSession } from '../state/socialSession.ts';

export const socialSession: { current: SocialSession } = { current: { playerId: null, token: null, selectedIdentityId: null } };

export function useSocialSession(): SocialSession {
  return socialSession.current;
}

export function signIn(player: TestPlayer | null, identityId = 'identity-1'): void {
  socialSession.current = player
    ? { playerId: player.playerId, token: player.token, selectedIdentityId: identityId }
    : { playerId: null, token: null, selectedIdentityId: null };
}
