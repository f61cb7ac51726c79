import { SCOPE_KINDS, type OrvantanceScope, type ScopeKind } from '../api/orvantanceRecords.ts';
import { isLocalIdentityId } from '../state/identityState.ts';

/** A screen's page-address parameters; a missing one is undefined. */
export type RouteParams = Readonly<Record<string, string | undefined>>;

/** The circle a view or an engine screen was opened from; it travels on as route parameters. */
export interface CircleContext {
  membershipId: string;
  identityId: string | null;
  name: string | null;
}

export type AccountLevel = 'identity' | 'member';
export type CircleLevel = 'circle' | AccountLevel;

export function isScopeKind(value: unknown): value is ScopeKind {
  return typeof value === 'string' && (SCOPE_KINDS as readonly string[]).includes(value);
}

/** One text per scope, for comparing scopes and keying views by them. */
export function scopeKey(scope: OrvantanceScope | null): string | null {
  return scope === null ? null : `${scope.scopeKind}|${scope.scopeId}`;
}

/** Whether a load or save may be made for the scope: both its kind and its id are known. */
export function isCompleteScope(scope: OrvantanceScope | null): scope is OrvantanceScope {
  return scope !== null && scope.scopeId !== '';
}

/** The text key of the inherit option of a kind; the account holds the defaults and has none. */
export function inheritKey(kind: ScopeKind): string | null {
  switch (kind) {
    case 'Member':
      return null;
    case 'Identity':
      return 'app.orvantance.inherit';
    default:
      return 'app.orvantance.inheritIdentity';
  }
}

/**
 * The scope a route names. An unknown kind counts as the account. A kind other than the
 * account without a scope id falls back to the account too: the player id is no identity or
 * membership id, and sent as one it would name a scope that does not exist.
 */
export function parseScope(params: RouteParams, playerId: string): OrvantanceScope {
  const kind = params.scopeKind;
  const id = params.scopeId ?? '';
  if (isScopeKind(kind) && kind !== 'Member' && id !== '') return { scopeKind: kind, scopeId: id };
  return { scopeKind: 'Member', scopeId: playerId };
}

export function scopeParams(scope: OrvantanceScope): { scopeKind: ScopeKind; scopeId: string } {
  return { scopeKind: scope.scopeKind, scopeId: scope.scopeId };
}

/** The route parameters of a circle context: nothing without a membership id. */
export function circleParams(circle: CircleContext | null | undefined): Record<string, string> {
  if (!circle || circle.membershipId === '') return {};
  return {
    membershipId: circle.membershipId,
    ...(circle.identityId ? { identityId: circle.identityId } : {}),
    ...(circle.name ? { name: circle.name } : {}),
  };
}

/** The account chooser's scope: the selected identity when it is known to the backend, else the account. */
export function accountScope(level: AccountLevel, selected: { id: string } | null, playerId: string | null): OrvantanceScope | null {
  if (level === 'identity' && selected !== null && !isLocalIdentityId(selected.id)) return { scopeKind: 'Identity', scopeId: selected.id };
  return playerId ? { scopeKind: 'Member', scopeId: playerId } : null;
}

/** The circle chooser's scope: the membership, the identity used in the circle, or the account. */
export function circleScope(
  level: CircleLevel,
  membershipId: string | null,
  identityId: string | null,
  playerId: string | null,
): OrvantanceScope | null {
  if (level === 'circle' && membershipId) return { scopeKind: 'CircleMembership', scopeId: membershipId };
  if (level === 'identity' && identityId) return { scopeKind: 'Identity', scopeId: identityId };
  return playerId ? { scopeKind: 'Member', scopeId: playerId } : null;
}

/** Where a circle chooser starts for a route's kind. */
export function circleLevelFor(kind: ScopeKind): CircleLevel {
  if (kind === 'Identity') return 'identity';
  if (kind === 'Member') return 'member';
  return 'circle';
}

/** What a settings or engine screen reads from its route before the choosers take over. */
export interface ScreenScopeSetup {
  parsed: OrvantanceScope;
  circle: CircleContext | null;
  nearby: boolean;
  circleInitial: CircleLevel;
  accountInitial: AccountLevel;
}

export function screenScopeSetup(params: RouteParams, playerId: string | null): ScreenScopeSetup {
  const parsed = parseScope(params, playerId ?? '');
  const membershipId = params.membershipId ?? '';
  // The choosers start from the kind the route asks for, also when it names no id (a circle
  // screen opens its matching with the kind and the membership alone).
  const asked = isScopeKind(params.scopeKind) ? params.scopeKind : 'Member';
  return {
    parsed,
    circle: membershipId === '' ? null : { membershipId, identityId: params.identityId || null, name: params.name || null },
    nearby: parsed.scopeKind === 'Nearby',
    circleInitial: circleLevelFor(asked),
    accountInitial: asked === 'Member' ? 'member' : 'identity',
  };
}

/** In a circle the circle chooser decides, nearby the route, elsewhere the account chooser; the route when the chooser has none. */
export function pickScreenScope(
  setup: ScreenScopeSetup,
  circleChoice: OrvantanceScope | null,
  accountChoice: OrvantanceScope | null,
): OrvantanceScope {
  const chosen = setup.circle !== null ? circleChoice : setup.nearby ? setup.parsed : accountChoice;
  return chosen ?? setup.parsed;
}
