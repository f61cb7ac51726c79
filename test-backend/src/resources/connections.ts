import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor } from './identities.ts';
import { pageBy } from './paging.ts';
import type { Resource } from './resource.ts';

const STATUSES = ['Pending', 'Accepted', 'Blocked'] as const;
const LOCATIONS = ['None', 'Approximate', 'Precise'] as const;
const PRECISIONS = ['Precise', 'Coarse'] as const;
export const REPORT_REASONS = [
  'Harassment',
  'HateSpeech',
  'SexualContent',
  'ViolenceOrThreats',
  'SpamOrScam',
  'Impersonation',
  'Underage',
  'IllegalActivity',
  'SelfHarmRisk',
  'Other',
];
const ANSWER_WINDOW_MS = 7 * 24 * 3600_000;

type Status = (typeof STATUSES)[number];

interface SideIdentity {
  id: string;
  nickname: string;
  imageUrl: string | null;
}

interface Side {
  playerId: string;
  identity: SideIdentity | null;
}

interface StoredConnection {
  id: string;
  sides: [Side, Side];
  status: Status;
  initiatedBy: string;
  blockedBy: string | null;
  createdUtc: string;
  updatedUtc: string;
  /** Newest change first in lists. */
  seq: number;
  tags: Array<{ connectionEventId: string; playerId: string; identityId: string | null; identityName?: string; taggedAt: string }>;
  sharing: Map<string, { location: string; locationAnyIdentity: boolean }>;
  /** A list a test put in place of the circles both sides are in; null: those circles. */
  sharedCircles: Array<{ id: string; name: string }> | null;
}

interface StoredEncounter {
  id: string;
  connectionId: string;
  type: string;
  status: 'Pending' | 'Confirmed' | 'Expired' | 'Rejected';
  occurredUtc: string;
  createdUtc: string;
  expiresAt: string;
  confirmed: Map<string, string>;
  circleId: string | null;
  circleName?: string;
  source?: string;
  togetherSeconds?: number;
  place?: { latitude: number; longitude: number; precision: string };
  /** Each side's offer of the place; once both offered, the rougher one is kept. */
  placeOffers?: Map<string, { latitude: number; longitude: number; precision: string }>;
}

interface ConnectionState {
  connections: StoredConnection[];
  encounters: StoredEncounter[];
  reports: Array<{ id: string; reporterPlayerId: string; body: Fields; createdUtc: string }>;
  seq: number;
}

export interface NewConnection {
  playerId: string;
  otherPlayerId: string;
  identity?: SideIdentity | null;
  otherIdentity?: SideIdentity | null;
  status?: Status;
  /** Who asked; the first player unless said otherwise. */
  initiatedBy?: string;
}

export interface ConnectionGraph {
  /** Makes a connection between two members, as a redeemed link or a scanned code does. */
  connect(init: NewConnection): string;
  /** The id of the connection between two members, or null when there is none. */
  between(playerId: string, otherPlayerId: string): string | null;
  /** The two sides of an accepted connection, or null for none (or one not accepted). */
  acceptedSides(connectionId: string): ReadonlyArray<{ playerId: string; nickname: string | null }> | null;
  /** Whether `blockerId` has blocked `otherId`: the other must not see them anywhere. */
  hasBlocked(blockerId: string, otherId: string): boolean;
  /** A connection as one of its members sees it; null when it is not theirs or not there. */
  seenBy(connectionId: string, playerId: string): { status: Status; otherPlayerId: string; other: SideIdentity | null } | null;
  /** The accepted connections of a member, as that member sees them. */
  acceptedOf(playerId: string): Array<{ id: string; otherPlayerId: string; other: SideIdentity | null }>;
  /** The location level one side of a connection shares with the other side. */
  sharingBy(connectionId: string, playerId: string): string;
  /** Records a meeting of the two sides; `confirmed` true marks it confirmed by both at once. */
  addEncounter(connectionId: string, byPlayerId: string, init: { type: string; source: string; confirmed?: boolean }): string;
  /** The newest encounter of a connection from a source, created at or after `since`, as a member sees it. */
  latestEncounter(connectionId: string, viewer: string, source: string, since: string): Record<string, unknown> | null;
}

function encounterView(e: StoredEncounter, viewer: string) {
  const theirs = [...e.confirmed].find(([playerId]) => playerId !== viewer)?.[1] ?? null;
  return {
    id: e.id,
    type: e.type,
    status: e.status,
    occurredUtc: e.occurredUtc,
    createdUtc: e.createdUtc,
    myConfirmedUtc: e.confirmed.get(viewer) ?? null,
    theirConfirmedUtc: theirs,
    expiresAt: e.expiresAt,
    ...(e.circleName === undefined ? {} : { circleName: e.circleName }),
    ...(e.togetherSeconds === undefined ? {} : { togetherSeconds: e.togetherSeconds }),
    ...(e.place ? { place: e.place } : {}),
    myPlaceOffer: e.placeOffers?.get(viewer)?.precision ?? null,
    theirPlaceOffer: [...(e.placeOffers ?? new Map<string, { precision: string }>())].find(([playerId]) => playerId !== viewer)?.[1].precision ?? null,
  };
}

const graphs = new WeakMap<MemoryStore, { state: () => ConnectionState; graph: ConnectionGraph }>();

function graphOf(store: MemoryStore) {
  let entry = graphs.get(store);
  if (!entry) {
    const state = store.slice<ConnectionState>('connections', () => ({ connections: [], encounters: [], reports: [], seq: 0 }));
    const graph: ConnectionGraph = {
      connect(init) {
        const now = utcNow();
        const found = state().connections.find((c) => isBetween(c, init.playerId, init.otherPlayerId));
        if (found) return found.id;
        const connection: StoredConnection = {
          id: randomUUID(),
          sides: [
            { playerId: init.playerId, identity: init.identity ?? null },
            { playerId: init.otherPlayerId, identity: init.otherIdentity ?? null },
          ],
          status: init.status ?? 'Accepted',
          initiatedBy: init.initiatedBy ?? init.playerId,
          blockedBy: init.status === 'Blocked' ? init.playerId : null,
          createdUtc: now,
          updatedUtc: now,
          seq: ++state().seq,
          tags: [],
          sharing: new Map(),
          sharedCircles: null,
        };
        if (connection.status === 'Accepted') tagEvent(connection, now);
        state().connections.push(connection);
        return connection.id;
      },
      between(playerId, otherPlayerId) {
        return state().connections.find((c) => isBetween(c, playerId, otherPlayerId))?.id ?? null;
      },
      hasBlocked(blockerId, otherId) {
        return state().connections.some((c) => c.status === 'Blocked' && c.blockedBy === blockerId && isBetween(c, blockerId, otherId));
      },
      acceptedSides(connectionId) {
        const found = state().connections.find((c) => c.id === connectionId);
        if (!found || found.status !== 'Accepted') return null;
        return found.sides.map((side) => ({ playerId: side.playerId, nickname: side.identity?.nickname ?? null }));
      },
      seenBy(connectionId, playerId) {
        const found = state().connections.find((c) => c.id === connectionId && c.sides.some((s) => s.playerId === playerId));
        if (!found) return null;
        const other = found.sides.find((s) => s.playerId !== playerId) ?? found.sides[1];
        return { status: found.status, otherPlayerId: other.playerId, other: other.identity };
      },
      acceptedOf(playerId) {
        return state()
          .connections.filter((c) => c.status === 'Accepted' && c.sides.some((s) => s.playerId === playerId))
          .map((c) => {
            const other = c.sides.find((s) => s.playerId !== playerId) ?? c.sides[1];
            return { id: c.id, otherPlayerId: other.playerId, other: other.identity };
          });
      },
      sharingBy(connectionId, playerId) {
        return state().connections.find((c) => c.id === connectionId)?.sharing.get(playerId)?.location ?? 'None';
      },
      addEncounter(connectionId, byPlayerId, init) {
        const c = state().connections.find((x) => x.id === connectionId);
        const now = Date.now();
        const confirmed = new Map([[byPlayerId, utcNow(now)]]);
        const other = c?.sides.find((s) => s.playerId !== byPlayerId);
        if (init.confirmed && other) confirmed.set(other.playerId, utcNow(now));
        const encounter: StoredEncounter = {
          id: randomUUID(),
          connectionId,
          type: init.type,
          status: init.confirmed ? 'Confirmed' : 'Pending',
          occurredUtc: utcNow(now),
          createdUtc: utcNow(now),
          expiresAt: utcNow(now + ANSWER_WINDOW_MS),
          confirmed,
          circleId: null,
          source: init.source,
        };
        state().encounters.push(encounter);
        return encounter.id;
      },
      latestEncounter(connectionId, viewer, source, since) {
        const found = state()
          .encounters.filter((e) => e.connectionId === connectionId && e.source === source && e.createdUtc >= since)
          .at(-1);
        return found ? encounterView(found, viewer) : null;
      },
    };
    entry = { state, graph };
    graphs.set(store, entry);
  }
  return entry;
}

/** The connections of one backend; other resources make connections through it. */
export function connectionsFor(store: MemoryStore): ConnectionGraph {
  return graphOf(store).graph;
}

/** Notes which identity stood on each side at one step of the connection (its history). */
function tagEvent(c: StoredConnection, at: string = utcNow()): void {
  const connectionEventId = randomUUID();
  for (const side of c.sides) {
    c.tags.push({
      connectionEventId,
      playerId: side.playerId,
      identityId: side.identity?.id ?? null,
      ...(side.identity ? { identityName: side.identity.nickname } : {}),
      taggedAt: at,
    });
  }
}

function isBetween(c: StoredConnection, a: string, b: string): boolean {
  const [x, y] = c.sides;
  return (x.playerId === a && y.playerId === b) || (x.playerId === b && y.playerId === a);
}

function oneOf<T extends string>(value: string | undefined, allowed: readonly T[], field: string): T {
  if (!allowed.includes(value as T)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value as T;
}

function sideIdentity(value: unknown): SideIdentity | null {
  if (typeof value !== 'object' || value === null) return null;
  const fields = value as Fields;
  return { id: requiredText(fields, 'id'), nickname: requiredText(fields, 'nickname'), imageUrl: textField(fields, 'imageUrl') ?? null };
}

/**
 * Connections between members (request, accept, block, remove, location sharing), their
 * encounters and the reports filed about them. Tests set connections up with
 * POST /__control/connections {playerId, otherPlayerId, identity?, otherIdentity?, status?,
 * initiatedBy?} (answer {id}).
 */
export const connections: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const { state, graph } = graphOf(store);
  const circles = circleRecordsFor(store);

  /** The circles both sides of a connection are in, as they are now. */
  function sharedCircles(c: StoredConnection): Array<{ id: string; name: string }> {
    return c.sharedCircles ?? circles.sharedBy(c.sides[0].playerId, c.sides[1].playerId);
  }

  function mine(player: Player, id: string): StoredConnection {
    const found = state().connections.find((c) => c.id === id && c.sides.some((s) => s.playerId === player.playerId));
    if (!found) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
    return found;
  }

  function touch(c: StoredConnection): void {
    c.updatedUtc = utcNow();
    c.seq = ++state().seq;
  }

  /** The caller's own identity that it asks or accepts as; another's is refused. */
  function identityFor(player: Player, identityId: string): SideIdentity {
    return identities.actingAs(player, identityId);
  }

  /** The side that was blocked sees none of the connection's meetings. */
  function hiddenFrom(c: StoredConnection, viewer: string): boolean {
    return c.status === 'Blocked' && c.blockedBy !== viewer;
  }

  function encounterCounts(c: StoredConnection, viewer: string) {
    const list = hiddenFrom(c, viewer) ? [] : state().encounters.filter((e) => e.connectionId === c.id);
    return {
      // Only between connected members is a meeting still there to answer.
      pendingForMe: c.status === 'Accepted' ? list.filter((e) => e.status === 'Pending' && !e.confirmed.has(viewer)).length : 0,
      confirmedRealWorld: list.filter((e) => e.status === 'Confirmed' && e.type === 'RealWorld').length,
    };
  }

  function view(c: StoredConnection, viewer: string) {
    const other = c.sides.find((s) => s.playerId !== viewer) ?? c.sides[1];
    return {
      id: c.id,
      status: c.status,
      initiatedByMe: c.initiatedBy === viewer,
      blockedByMe: c.blockedBy === viewer,
      otherPlayerId: other.playerId,
      ...(other.identity ? { other: other.identity } : {}),
      createdUtc: c.createdUtc,
      updatedUtc: c.updatedUtc,
      // The blocked side learns no more of the blocker's circles than a circle's member list tells.
      sharedCircles: hiddenFrom(c, viewer) ? [] : sharedCircles(c),
      encounters: encounterCounts(c, viewer),
      tags: c.tags,
      sharing: c.sharing.get(viewer) ?? { location: 'None', locationAnyIdentity: false },
    };
  }

  function encounterOf(player: Player, id: string): StoredEncounter {
    const found = state().encounters.find((e) => e.id === id);
    if (!found || hiddenFrom(mine(player, found.connectionId), player.playerId)) throw new HttpError(404, 'There is no such encounter.', 'encounter_not_found');
    return found;
  }

  /** An encounter still to be answered or given a place: only while the two are connected. */
  function answerableOf(player: Player, id: string): StoredEncounter {
    const e = encounterOf(player, id);
    if (mine(player, e.connectionId).status !== 'Accepted') throw new HttpError(409, 'Only connected members meet.', 'not_connected');
    return e;
  }

  router
    .add('GET', '/api/mobile/connections', (ctx) => {
      const player = auth.requireToken(ctx);
      const status = ctx.query.get('status');
      const list = state()
        .connections.filter((c) => c.sides.some((s) => s.playerId === player.playerId) && (status === null || c.status === status))
        .sort((a, b) => b.seq - a.seq);
      const page = pageBy(ctx, list);
      return { status: 200, body: { items: page.items.map((c) => view(c, player.playerId)), nextCursor: page.nextCursor } };
    })
    .add('POST', '/api/mobile/connections/request', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const target = requiredText(body, 'targetPlayerId');
      const identity = identityFor(player, requiredText(body, 'identityId'));
      if (target === player.playerId || !auth.findPlayer(target)) throw new HttpError(404, 'No such member.', 'player_not_found');
      if (state().connections.some((c) => isBetween(c, player.playerId, target))) {
        throw new HttpError(409, 'You are already connected or asked.', 'connection_exists');
      }
      const id = graph.connect({ playerId: player.playerId, otherPlayerId: target, identity, status: 'Pending' });
      return { status: 200, body: view(mine(player, id), player.playerId) };
    })
    .add('GET', '/api/mobile/connections/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: view(mine(player, ctx.params.id ?? ''), player.playerId) };
    })
    .add('POST', '/api/mobile/connections/:id/accept', (ctx) => {
      const player = auth.requireToken(ctx);
      const c = mine(player, ctx.params.id ?? '');
      const identity = identityFor(player, requiredText(jsonBody(ctx), 'identityId'));
      if (c.status !== 'Pending' || c.initiatedBy === player.playerId) throw new HttpError(409, 'There is nothing to accept.', 'not_pending');
      const side = c.sides.find((s) => s.playerId === player.playerId);
      if (side) side.identity = identity;
      c.status = 'Accepted';
      tagEvent(c);
      touch(c);
      return { status: 200, body: view(c, player.playerId) };
    })
    .add('POST', '/api/mobile/connections/:id/block', (ctx) => {
      const player = auth.requireToken(ctx);
      const c = mine(player, ctx.params.id ?? '');
      // A block stays with the member who made it: blocking back must not hand the blocked side the lifting of it.
      if (c.status === 'Blocked') return { status: 204 };
      c.status = 'Blocked';
      c.blockedBy = player.playerId;
      touch(c);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/connections/:id/remove', (ctx) => {
      const player = auth.requireToken(ctx);
      const c = mine(player, ctx.params.id ?? '');
      if (c.status === 'Blocked' && c.blockedBy !== player.playerId) {
        throw new HttpError(409, 'Only the member who blocked can lift a block.', 'block_not_yours');
      }
      state().connections = state().connections.filter((x) => x !== c);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/connections/:id/sharing', (ctx) => {
      const player = auth.requireToken(ctx);
      const c = mine(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const location = oneOf(textField(body, 'location'), LOCATIONS, 'location');
      const previous = c.sharing.get(player.playerId);
      const sharing = { location, locationAnyIdentity: booleanField(body, 'locationAnyIdentity') ?? previous?.locationAnyIdentity ?? false };
      c.sharing.set(player.playerId, sharing);
      return { status: 200, body: sharing };
    })
    .add('GET', '/api/mobile/connections/:id/encounters', (ctx) => {
      const player = auth.requireToken(ctx);
      const c = mine(player, ctx.params.id ?? '');
      const list = hiddenFrom(c, player.playerId) ? [] : state().encounters.filter((e) => e.connectionId === c.id).reverse();
      const confirmed = list.filter((e) => e.status === 'Confirmed');
      const times = confirmed.map((e) => e.occurredUtc).sort();
      const page = pageBy(ctx, list);
      return {
        status: 200,
        body: {
          trust: {
            confirmedRealWorld: confirmed.filter((e) => e.type === 'RealWorld').length,
            confirmedVirtual: confirmed.filter((e) => e.type !== 'RealWorld').length,
            circles: new Set(confirmed.filter((e) => e.type === 'RealWorld' && e.circleId).map((e) => e.circleId)).size,
            pendingForThem: list.filter((e) => e.status === 'Pending' && e.confirmed.has(player.playerId) && e.confirmed.size === 1).length,
            firstConfirmedUtc: times[0] ?? null,
            lastConfirmedUtc: times.at(-1) ?? null,
          },
          items: page.items.map((e) => encounterView(e, player.playerId)),
          nextCursor: page.nextCursor,
        },
      };
    })
    .add('POST', '/api/mobile/encounters', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const c = mine(player, requiredText(body, 'connectionId'));
      if (c.status !== 'Accepted') throw new HttpError(409, 'Only connected members meet.', 'not_connected');
      const now = Date.now();
      const circleId = textField(body, 'circleId') ?? null;
      const encounter: StoredEncounter = {
        id: randomUUID(),
        connectionId: c.id,
        type: requiredText(body, 'type'),
        status: 'Pending',
        occurredUtc: utcNow(now),
        createdUtc: utcNow(now),
        expiresAt: utcNow(now + ANSWER_WINDOW_MS),
        confirmed: new Map([[player.playerId, utcNow(now)]]),
        circleId,
        ...(circleId ? { circleName: sharedCircles(c).find((s) => s.id === circleId)?.name ?? 'Circle' } : {}),
        ...(textField(body, 'source') ? { source: textField(body, 'source') as string } : {}),
      };
      state().encounters.push(encounter);
      return { status: 200, body: encounterView(encounter, player.playerId) };
    })
    .add('GET', '/api/mobile/encounters/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: encounterView(encounterOf(player, ctx.params.id ?? ''), player.playerId) };
    })
    .add('POST', '/api/mobile/encounters/:id/confirm', (ctx) => {
      const player = auth.requireToken(ctx);
      const e = answerableOf(player, ctx.params.id ?? '');
      if (e.status !== 'Pending') throw new HttpError(409, 'That meeting is settled.', 'encounter_settled');
      e.confirmed.set(player.playerId, utcNow());
      if (e.confirmed.size === 2) e.status = 'Confirmed';
      return { status: 200, body: encounterView(e, player.playerId) };
    })
    .add('POST', '/api/mobile/encounters/:id/reject', (ctx) => {
      const player = auth.requireToken(ctx);
      const e = answerableOf(player, ctx.params.id ?? '');
      if (e.status !== 'Pending') throw new HttpError(409, 'That meeting is settled.', 'encounter_settled');
      e.status = 'Rejected';
      return { status: 200, body: encounterView(e, player.playerId) };
    })
    .add('POST', '/api/mobile/encounters/:id/place', (ctx) => {
      const player = auth.requireToken(ctx);
      const e = answerableOf(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const latitude = numberField(body, 'latitude');
      const longitude = numberField(body, 'longitude');
      if (latitude === undefined || longitude === undefined || Math.abs(latitude) > 90 || Math.abs(longitude) > 180) {
        throw new HttpError(400, 'Send a latitude and a longitude.', 'invalid_place');
      }
      const offer = { latitude, longitude, precision: oneOf(textField(body, 'precision'), PRECISIONS, 'precision') };
      e.placeOffers ??= new Map();
      e.placeOffers.set(player.playerId, offer);
      if (e.placeOffers.size === 2) {
        const offers = [...e.placeOffers.values()];
        e.place = offers.find((o) => o.precision === 'Coarse') ?? offers[0];
      }
      return { status: 200, body: encounterView(e, player.playerId) };
    })
    .add('DELETE', '/api/mobile/encounters/:id/place', (ctx) => {
      const player = auth.requireToken(ctx);
      const e = encounterOf(player, ctx.params.id ?? '');
      delete e.place;
      e.placeOffers?.clear();
      return { status: 200, body: encounterView(e, player.playerId) };
    })
    .add('POST', '/api/mobile/reports', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      mine(player, requiredText(body, 'connectionId'));
      oneOf(textField(body, 'reason'), REPORT_REASONS, 'reason');
      const report = { id: randomUUID(), reporterPlayerId: player.playerId, body, createdUtc: utcNow() };
      state().reports.push(report);
      return { status: 200, body: { id: report.id, createdUtc: report.createdUtc } };
    });

  function storedConnection(id: string): StoredConnection {
    const found = state().connections.find((c) => c.id === id);
    if (!found) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
    return found;
  }

  /** Each entry of a control body that is a list of objects. */
  function listBody(ctx: { body: unknown }, what: string): Fields[] {
    const body = ctx.body;
    if (!Array.isArray(body)) throw new HttpError(400, `Send a list of ${what}.`, 'invalid_control');
    return body.map((raw) => (typeof raw === 'object' && raw !== null ? raw : {}) as Fields);
  }

  // Test set-up of what the client reads but never writes: a fixed list of shared circles (in
  // place of the circles both are in), the identity history, what a meeting kept; and the
  // reports filed, for a test to look at.
  control
    .add('PUT', `${CONTROL_PREFIX}/connections/:id/circles`, (ctx) => {
      const c = storedConnection(ctx.params.id ?? '');
      c.sharedCircles = listBody(ctx, 'circles').map((f) => ({ id: requiredText(f, 'id'), name: requiredText(f, 'name') }));
      return { status: 200, body: { ok: true } };
    })
    .add('PUT', `${CONTROL_PREFIX}/connections/:id/tags`, (ctx) => {
      const c = storedConnection(ctx.params.id ?? '');
      c.tags = listBody(ctx, 'tags').map((f) => {
        const identityName = textField(f, 'identityName');
        return {
          connectionEventId: requiredText(f, 'connectionEventId'),
          playerId: requiredText(f, 'playerId'),
          identityId: textField(f, 'identityId') ?? null,
          ...(identityName === undefined ? {} : { identityName }),
          taggedAt: requiredText(f, 'taggedAt'),
        };
      });
      return { status: 200, body: { ok: true } };
    })
    .add('PATCH', `${CONTROL_PREFIX}/encounters/:id`, (ctx) => {
      const e = state().encounters.find((x) => x.id === ctx.params.id);
      if (!e) throw new HttpError(404, 'There is no such encounter.', 'encounter_not_found');
      const body = jsonBody(ctx);
      const togetherSeconds = numberField(body, 'togetherSeconds');
      if (togetherSeconds !== undefined) e.togetherSeconds = togetherSeconds;
      const status = textField(body, 'status');
      if (status !== undefined) e.status = oneOf(status, ['Pending', 'Confirmed', 'Expired', 'Rejected'] as const, 'status');
      if (typeof body.place === 'object' && body.place !== null) {
        const place = body.place as Fields;
        e.place = {
          latitude: numberField(place, 'latitude') ?? 0,
          longitude: numberField(place, 'longitude') ?? 0,
          precision: oneOf(textField(place, 'precision'), PRECISIONS, 'precision'),
        };
      }
      return { status: 200, body: { id: e.id } };
    })
    .add('GET', `${CONTROL_PREFIX}/reports`, () => ({ status: 200, body: state().reports }));

  control.add('POST', `${CONTROL_PREFIX}/connections`, (ctx) => {
    const body = jsonBody(ctx);
    const playerId = requiredText(body, 'playerId');
    const otherPlayerId = requiredText(body, 'otherPlayerId');
    const status = body.status === undefined ? 'Accepted' : oneOf(textField(body, 'status'), STATUSES, 'status');
    const initiatedBy = textField(body, 'initiatedBy');
    const id = graph.connect({
      playerId,
      otherPlayerId,
      identity: sideIdentity(body.identity),
      otherIdentity: sideIdentity(body.otherIdentity),
      status,
      ...(initiatedBy === undefined ? {} : { initiatedBy }),
    });
    return { status: 200, body: { id } };
  });
};
