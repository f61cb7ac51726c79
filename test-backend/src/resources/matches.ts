import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { connectionsFor } from './connections.ts';
import { booleanField, jsonBody, numberField, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor, type ActingIdentity } from './identities.ts';
import { pageBy } from './paging.ts';
import type { Resource } from './resource.ts';

const ANSWER_WINDOW_MS = 7 * 24 * 3600_000;

interface Side {
  playerId: string;
  answer: 'Yes' | 'No' | null;
  /** The identities named by a yes; every one of them with `allIdentities`. */
  identityIds: string[];
  allIdentities: boolean;
  askedReveal: boolean;
}

interface MatchEngine {
  key: string;
  direction: 'mine' | 'theirs' | null;
  facet: string | null;
}

interface StoredMatch {
  id: string;
  /** The first side is `low` in the reveal, the second `high`. */
  sides: [Side, Side];
  state: 'Open' | 'Connected' | 'Declined';
  strength: number;
  contextKind: string;
  contextName: string | null;
  /** As the first side sees them; the second side sees each direction turned round. */
  engines: MatchEngine[];
  reveal: unknown[];
  history: string[];
  connectionId: string | null;
  computedUtc: string;
  expiresUtc: string;
}

interface MatchState {
  matches: StoredMatch[];
}

export interface MatchRegistry {
  /** Matches waiting for the member's answer. */
  openCount(playerId: string): number;
  /**
   * A member asks to compare with a connection: the pair's own connected match, made at the
   * first ask, is revealed once both sides have asked. Answers its id and whether it is.
   */
  compare(
    connectionId: string,
    playerId: string,
    otherPlayerId: string,
    init: { engines: MatchEngine[]; reveal: unknown[] },
  ): { id: string; revealed: boolean; computedUtc: string; expiresUtc: string };
}

const registries = new WeakMap<MemoryStore, { state: () => MatchState; registry: MatchRegistry }>();

function registryOf(store: MemoryStore) {
  let entry = registries.get(store);
  if (!entry) {
    const state = store.slice<MatchState>('matches', () => ({ matches: [] }));
    const registry: MatchRegistry = {
      openCount: (playerId) => state().matches.filter((m) => m.state === 'Open' && m.sides.some((s) => s.playerId === playerId && s.answer === null)).length,
      compare(connectionId, playerId, otherPlayerId, init) {
        const id = `compare-${connectionId}`;
        let match = state().matches.find((m) => m.id === id);
        if (!match) {
          const side = (player: string): Side => ({ playerId: player, answer: 'Yes', identityIds: [], allIdentities: true, askedReveal: false });
          const now = Date.now();
          match = {
            id,
            sides: [side(playerId), side(otherPlayerId)],
            state: 'Connected',
            strength: 80,
            contextKind: 'Connection',
            contextName: null,
            engines: init.engines,
            reveal: init.reveal,
            history: [],
            connectionId,
            computedUtc: utcNow(now),
            expiresUtc: utcNow(now + ANSWER_WINDOW_MS),
          };
          state().matches.push(match);
        }
        for (const side of match.sides) if (side.playerId === playerId) side.askedReveal = true;
        return { id, revealed: match.sides.every((side) => side.askedReveal), computedUtc: match.computedUtc, expiresUtc: match.expiresUtc };
      },
    };
    entry = { state, registry };
    registries.set(store, entry);
  }
  return entry;
}

export function matchesFor(store: MemoryStore): MatchRegistry {
  return registryOf(store).registry;
}

const turned = (direction: MatchEngine['direction']): MatchEngine['direction'] => (direction === 'mine' ? 'theirs' : direction === 'theirs' ? 'mine' : null);

function matchEngine(raw: unknown): MatchEngine {
  const f = (typeof raw === 'object' && raw !== null ? raw : {}) as Fields;
  const direction = textField(f, 'direction') ?? null;
  if (direction !== null && direction !== 'mine' && direction !== 'theirs') throw new HttpError(400, 'direction is mine, theirs or null', 'invalid_control');
  return { key: textField(f, 'key') ?? '', direction, facet: textField(f, 'facet') ?? null };
}

/**
 * Matches (orvantances) between two members, each answering yes (as picked identities or
 * all of them) or no; two yeses connect them, and once both ask, both see the same reveal.
 * Tests open a match with POST /__control/orvantance/matches {playerIds: [first, second],
 * strength?, contextKind?, contextName?, engines? (as the first member sees them), reveal?,
 * history? (ids of earlier matches), computedUtc?} (answer {id}), and read one with its
 * answers with GET on /__control/orvantance/matches/:id.
 */
export const matches: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const connections = connectionsFor(store);
  const { state } = registryOf(store);

  const playerOf = (playerId: string): Player => {
    const player = auth.findPlayer(playerId);
    if (!player) throw new HttpError(404, 'No such player', 'player_not_found');
    return player;
  };

  /** How a side is shown to the other: the identity its yes named first, else its default identity. */
  function shownAs(side: Side): ActingIdentity | null {
    const owned = identities.ownIdentitiesOf(playerOf(side.playerId));
    return owned.find((i) => side.identityIds.includes(i.id)) ?? owned[0] ?? null;
  }

  function mineOf(player: Player, id: string): { match: StoredMatch; me: Side; other: Side; first: boolean } {
    const match = state().matches.find((m) => m.id === id && m.sides.some((s) => s.playerId === player.playerId));
    if (!match) throw new HttpError(404, 'There is no such orvantance.', 'orvantance_not_found');
    const first = match.sides[0].playerId === player.playerId;
    return { match, me: first ? match.sides[0] : match.sides[1], other: first ? match.sides[1] : match.sides[0], first };
  }

  function view(player: Player, match: StoredMatch, withHistory = true): Record<string, unknown> {
    const { me, other, first } = mineOf(player, match.id);
    const revealed = me.askedReveal && other.askedReveal;
    return {
      id: match.id,
      state: match.state,
      myAnswer: me.answer,
      other: shownAs(other),
      otherPlayerId: other.playerId,
      strength: match.strength,
      contextKind: match.contextKind,
      contextName: match.contextName,
      engines: match.engines.map((e) => (first ? e : { ...e, direction: turned(e.direction) })),
      revealed,
      revealedByMe: me.askedReveal,
      connectionId: match.connectionId,
      myIdentities: identities.ownIdentitiesOf(player),
      computedUtc: match.computedUtc,
      expiresUtc: match.expiresUtc,
      reveal: revealed ? match.reveal : null,
      history: withHistory
        ? match.history.flatMap((id) => {
            // Only the member's own: another pair's match is none of the member's business.
            const earlier = state().matches.find((m) => m.id === id && m.sides.some((s) => s.playerId === player.playerId));
            return earlier ? [view(player, earlier, false)] : [];
          })
        : null,
    };
  }

  router
    .add('GET', '/api/mobile/orvantance', (ctx) => {
      const player = auth.requireToken(ctx);
      const engine = ctx.query.get('engine');
      const mine = state()
        .matches.filter((m) => m.state !== 'Declined' && m.sides.some((s) => s.playerId === player.playerId))
        .filter((m) => engine === null || m.engines.some((e) => e.key === engine))
        .reverse();
      const page = pageBy(ctx, mine);
      return { status: 200, body: { items: page.items.map((m) => view(player, m)), nextCursor: page.nextCursor } };
    })
    .add('GET', '/api/mobile/orvantance/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: view(player, mineOf(player, ctx.params.id ?? '').match) };
    })
    .add('POST', '/api/mobile/orvantance/:id/answer', (ctx) => {
      const player = auth.requireToken(ctx);
      const { match, me, other, first } = mineOf(player, ctx.params.id ?? '');
      if (match.state !== 'Open' || me.answer !== null) throw new HttpError(409, 'This orvantance is no longer open.', 'orvantance_not_open');
      const body = jsonBody(ctx);
      const yes = booleanField(body, 'yes');
      if (yes === undefined) throw new HttpError(400, 'yes is required.', 'missing_field');
      const allIdentities = booleanField(body, 'allIdentities') ?? false;
      const named = body.identityIds ?? [];
      if (!Array.isArray(named) || named.some((id) => typeof id !== 'string')) throw new HttpError(400, 'identityIds is a list of ids.', 'invalid_field');
      const owned = identities.ownIdentitiesOf(player).map((i) => i.id);
      if (named.some((id) => !owned.includes(id as string))) throw new HttpError(403, 'That identity is not one of yours.', 'identity_not_yours');
      if (!yes) {
        me.answer = 'No';
        match.state = 'Declined';
        return { status: 200, body: view(player, match) };
      }
      me.answer = 'Yes';
      me.allIdentities = allIdentities;
      me.identityIds = allIdentities ? owned : (named as string[]);
      if (other.answer === 'Yes') {
        match.state = 'Connected';
        const [a, b] = first ? [me, other] : [other, me];
        match.connectionId = connections.connect({ playerId: a.playerId, otherPlayerId: b.playerId, identity: shownAs(a), otherIdentity: shownAs(b), status: 'Accepted' });
      }
      return { status: 200, body: view(player, match) };
    })
    .add('POST', '/api/mobile/orvantance/:id/reveal', (ctx) => {
      const player = auth.requireToken(ctx);
      const { match, me } = mineOf(player, ctx.params.id ?? '');
      if (match.state !== 'Connected') throw new HttpError(409, 'Only a connected orvantance can be revealed.', 'orvantance_not_connected');
      me.askedReveal = true;
      return { status: 200, body: view(player, match) };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/orvantance/matches`, (ctx) => {
      const body = jsonBody(ctx);
      const ids = body.playerIds;
      if (!Array.isArray(ids) || ids.length !== 2 || ids.some((id) => typeof id !== 'string') || ids[0] === ids[1]) {
        throw new HttpError(400, 'playerIds names two different players', 'invalid_control');
      }
      for (const id of ids as string[]) playerOf(id);
      const side = (playerId: string): Side => ({ playerId, answer: null, identityIds: [], allIdentities: false, askedReveal: false });
      const now = Date.now();
      const match: StoredMatch = {
        id: randomUUID(),
        sides: [side(ids[0] as string), side(ids[1] as string)],
        state: 'Open',
        strength: numberField(body, 'strength') ?? 80,
        contextKind: textField(body, 'contextKind') ?? 'Circle',
        contextName: textField(body, 'contextName') ?? null,
        engines: Array.isArray(body.engines) ? body.engines.map(matchEngine) : [],
        reveal: Array.isArray(body.reveal) ? body.reveal : [],
        history: Array.isArray(body.history) ? (body.history as unknown[]).filter((h): h is string => typeof h === 'string') : [],
        connectionId: null,
        computedUtc: textField(body, 'computedUtc') ?? utcNow(now),
        expiresUtc: utcNow(now + ANSWER_WINDOW_MS),
      };
      state().matches.push(match);
      return { status: 200, body: { id: match.id } };
    })
    .add('GET', `${CONTROL_PREFIX}/orvantance/matches/:id`, (ctx) => {
      const match = state().matches.find((m) => m.id === ctx.params.id);
      if (!match) throw new HttpError(404, 'There is no such orvantance.', 'orvantance_not_found');
      return { status: 200, body: match };
    });
};
