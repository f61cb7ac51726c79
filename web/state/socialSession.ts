import { useAuth } from './auth.tsx';
import { useIdentity } from './identity.tsx';

/** What the social stores take from sign-in and the identity store. */
export interface SocialSession {
  playerId: string | null;
  token: string | null;
  /** The identity the member acts as; a `local-` id has not reached the backend yet. */
  selectedIdentityId: string | null;
}

export function useSocialSession(): SocialSession {
  const { playerId, token } = useAuth();
  const { selected } = useIdentity();
  return { playerId, token, selectedIdentityId: selected?.id ?? null };
}
