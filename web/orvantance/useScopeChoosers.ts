import { useRef, useState } from 'react';
import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import {
  accountScope,
  circleScope,
  pickScreenScope,
  screenScopeSetup,
  scopeKey,
  type AccountLevel,
  type CircleLevel,
  type RouteParams,
  type ScreenScopeSetup,
} from './scope.ts';

/** Keeps one scope object while the scope stays the same, so views keyed by it stay put. */
function useStableScope(scope: OrvantanceScope | null): OrvantanceScope | null {
  const held = useRef(scope);
  if (scopeKey(held.current) !== scopeKey(scope)) held.current = scope;
  return held.current;
}

export interface AccountChooser {
  scope: OrvantanceScope | null;
  level: AccountLevel;
  setLevel(level: AccountLevel): void;
  /** The selected identity's name, or null. */
  identityName: string | null;
}

/** The selected identity or the account; the level is set once from `initial`. */
export function useIdentityOrAccount(initial: AccountLevel = 'identity'): AccountChooser {
  const { playerId } = useAuth();
  const { selected } = useIdentity();
  const [level, setLevel] = useState<AccountLevel>(initial);
  const scope = useStableScope(accountScope(level, selected, playerId));
  return { scope, level, setLevel, identityName: selected?.name ?? null };
}

export interface CircleChooser {
  scope: OrvantanceScope | null;
  level: CircleLevel;
  setLevel(level: CircleLevel): void;
}

/** The circle membership, the identity used in the circle, or the account; the level is set once. */
export function useCircleScope(membershipId: string | null, identityId: string | null, initial: CircleLevel): CircleChooser {
  const { playerId } = useAuth();
  const [level, setLevel] = useState<CircleLevel>(initial);
  const scope = useStableScope(circleScope(level, membershipId, identityId, playerId));
  return { scope, level, setLevel };
}

export interface ScreenScope {
  setup: ScreenScopeSetup;
  scope: OrvantanceScope;
  circleChooser: CircleChooser;
  accountChooser: AccountChooser;
}

/** The scope of a settings or engine screen, from its route parameters and the choosers. */
export function useScreenScope(params: RouteParams): ScreenScope {
  const { playerId } = useAuth();
  const setup = screenScopeSetup(params, playerId);
  const circleChooser = useCircleScope(setup.circle?.membershipId ?? null, setup.circle?.identityId ?? null, setup.circleInitial);
  const accountChooser = useIdentityOrAccount(setup.accountInitial);
  const scope = useStableScope(pickScreenScope(setup, circleChooser.scope, accountChooser.scope)) as OrvantanceScope;
  return { setup, scope, circleChooser, accountChooser };
}
