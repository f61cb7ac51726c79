import { useAuth, type AuthStatus } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import type { Identity } from '../state/identityState.ts';

/** What the talk area takes from sign-in and the identity store. */
export interface TalkAccess {
  /** `loading` also while the identity store has not read the member's identities yet. */
  status: AuthStatus;
  playerId: string | null;
  token: string | null;
  /** The identity the member acts as; a `local-` id has not reached the backend yet. */
  identity: Identity | null;
}

export function useTalkAccess(): TalkAccess {
  const { status, playerId, token } = useAuth();
  const { selected, ready } = useIdentity();
  return { status: status === 'signedIn' && !ready ? 'loading' : status, playerId, token, identity: selected };
}
