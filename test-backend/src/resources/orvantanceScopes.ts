import type { Player } from '../auth.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { identitiesFor } from './identities.ts';

export const SCOPE_KINDS = ['Member', 'Identity', 'CircleMembership', 'Nearby'] as const;
export type ScopeKind = (typeof SCOPE_KINDS)[number];

export interface ResolvedScope {
  kind: ScopeKind;
  id: string;
  /** This scope first, then what it falls back to, the account last. */
  chain: string[];
}

export const scopeKeyOf = (kind: ScopeKind, id: string): string => `${kind}|${id}`;

export function oneOf(value: string | undefined, allowed: readonly string[], field: string): string {
  if (value === undefined || !allowed.includes(value)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value;
}

/**
 * The matching scopes of a backend: which scope a call names and what it falls back to (an
 * identity to the account; a circle membership and nearby to their identity). A scope that
 * is not the caller's is refused.
 */
export function orvantanceScopesFor(store: MemoryStore): { resolve(player: Player, kind: string | undefined, id: string | undefined): ResolvedScope } {
  const identities = identitiesFor(store);
  const circles = circleRecordsFor(store);
  return {
    resolve(player, kindText, idText) {
      const kind = oneOf(kindText, SCOPE_KINDS, 'scope') as ScopeKind;
      const member = scopeKeyOf('Member', player.playerId);
      if (kind === 'Member') {
        if (idText !== undefined && idText !== '' && idText !== player.playerId) {
          throw new HttpError(403, 'That scope is not yours.', 'scope_not_yours');
        }
        return { kind, id: player.playerId, chain: [member] };
      }
      if (idText === undefined || idText === '') throw new HttpError(400, 'Name the scope with its id.', 'missing_field');
      if (kind === 'CircleMembership') {
        const membership = circles.membership(idText);
        if (!membership || membership.playerId !== player.playerId) throw new HttpError(404, 'There is no such membership.', 'membership_not_found');
        const identity = membership.identityId === null ? [] : [scopeKeyOf('Identity', membership.identityId)];
        return { kind, id: idText, chain: [scopeKeyOf(kind, idText), ...identity, member] };
      }
      identities.actingAs(player, idText);
      const identity = scopeKeyOf('Identity', idText);
      return { kind, id: idText, chain: kind === 'Identity' ? [identity, member] : [scopeKeyOf(kind, idText), identity, member] };
    },
  };
}
