import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { connectionsFor } from './connections.ts';
import { jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import type { Resource } from './resource.ts';
import { realLifeOf } from './talk.ts';

const SOURCES = ['Web', 'Phone'];
const REASONS = ['open', 'manual', 'background'];
/** Who counts as around, and who as right here. */
const NEARBY_METERS = 5_000;
const HERE_METERS = 200;
/** A rough area: a grid of about a kilometre, and the radius that covers a cell. */
const AREA_DEGREES = 0.01;
const AREA_RADIUS_METERS = 1_000;

interface Position {
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
}

interface Report extends Position {
  playerId: string;
  source: string;
  reason: string;
  receivedUtc: string;
}

interface StoredMeet {
  id: string;
  connectionId: string;
  requester: string;
  target: string;
  status: string;
  createdUtc: string;
  positions: Map<string, Position>;
  realLifeSessionId: string | null;
}

interface PresenceState {
  positions: Map<string, Position>;
  reports: Report[];
  meets: StoredMeet[];
  meetPositions: Array<{ meetId: string; playerId: string; receivedUtc: string } & Position>;
}

function distanceMeters(a: Position, b: Position): number {
  const rad = Math.PI / 180;
  const dLat = (b.latitude - a.latitude) * rad;
  const dLng = (b.longitude - a.longitude) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.latitude * rad) * Math.cos(b.latitude * rad) * Math.sin(dLng / 2) ** 2;
  return 2 * 6_371_000 * Math.asin(Math.min(1, Math.sqrt(h)));
}

function positionOf(body: Fields): Position {
  const latitude = numberField(body, 'latitude');
  const longitude = numberField(body, 'longitude');
  const accuracy = body.accuracyMeters;
  if (latitude === undefined || longitude === undefined || Math.abs(latitude) > 90 || Math.abs(longitude) > 180) {
    throw new HttpError(400, 'Send a latitude and a longitude.', 'invalid_position');
  }
  if (accuracy !== null && accuracy !== undefined && (typeof accuracy !== 'number' || !Number.isFinite(accuracy) || accuracy < 0)) {
    throw new HttpError(400, 'accuracyMeters is a distance or null.', 'invalid_position');
  }
  return { latitude, longitude, accuracyMeters: typeof accuracy === 'number' ? accuracy : null };
}

function oneOf(value: string | undefined, allowed: readonly string[], field: string): string {
  if (value === undefined || !allowed.includes(value)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value;
}

const roughly = (degrees: number): number => Math.round(degrees / AREA_DEGREES) * AREA_DEGREES;

/**
 * Presence (the member's latest position, kept only while findable), the people around, the
 * locations shared with the member, and meet requests between two connections.
 *
 * Tests: POST /__control/presence {playerId, latitude, longitude, accuracyMeters?} puts a
 * position; GET /__control/presence {positions, reports}; POST /__control/meet/requests/:id
 * {status?, realLifeSessionId?} moves a meet along; GET /__control/meet/positions lists the
 * positions meets were sent.
 */
export const presence: Resource = (router, store, control) => {
  const auth = authFor(store);
  const graph = connectionsFor(store);
  const state = store.slice<PresenceState>('presence', () => ({ positions: new Map(), reports: [], meets: [], meetPositions: [] }));

  /**
   * Two members meet only while they are connected: a meet whose connection was blocked or
   * removed is over, and its positions go with it.
   */
  function settle(m: StoredMeet): StoredMeet {
    if (isOpen(m) && graph.seenBy(m.connectionId, m.requester)?.status !== 'Accepted') close(m, 'Ended');
    return m;
  }

  /** A meet of the member's; the side that was blocked finds none, as if it never was. */
  function meetOf(player: Player, id: string): StoredMeet {
    const found = state().meets.find((m) => m.id === id && (m.requester === player.playerId || m.target === player.playerId));
    const otherId = found ? (found.requester === player.playerId ? found.target : found.requester) : '';
    if (!found || graph.hasBlocked(otherId, player.playerId)) throw new HttpError(404, 'There is no such meet request.', 'meet_not_found');
    return settle(found);
  }

  function meetView(m: StoredMeet, viewer: string) {
    const otherId = viewer === m.requester ? m.target : m.requester;
    const seen = graph.seenBy(m.connectionId, viewer);
    const mine = m.positions.get(viewer) ?? null;
    const theirs = m.positions.get(otherId) ?? null;
    const realLife = m.realLifeSessionId ? realLifeOf(store, m.realLifeSessionId) : null;
    return {
      id: m.id,
      connectionId: m.connectionId,
      status: m.status,
      role: viewer === m.requester ? 'requester' : 'target',
      other: { playerId: otherId, identity: seen?.other ?? null },
      mine,
      theirs,
      distanceMeters: mine && theirs ? distanceMeters(mine, theirs) : null,
      encounter: graph.latestEncounter(m.connectionId, viewer, 'MeetRequest', m.createdUtc),
      realLife: realLife ? { ...realLife, sessionId: m.realLifeSessionId } : null,
    };
  }

  const isOpen = (m: StoredMeet) => m.status === 'Pending' || m.status === 'Accepted';

  function close(m: StoredMeet, status: string): void {
    m.status = status;
    // Exact positions live only while both agreed to meet.
    m.positions.clear();
  }

  router
    .add('POST', '/api/mobile/presence', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const position = positionOf(body);
      const report: Report = {
        ...position,
        playerId: player.playerId,
        source: oneOf(textField(body, 'source'), SOURCES, 'source'),
        reason: oneOf(textField(body, 'reason'), REASONS, 'reason'),
        receivedUtc: utcNow(),
      };
      state().positions.set(player.playerId, position);
      state().reports.push(report);
      return { status: 200, body: { receivedUtc: report.receivedUtc, reason: report.reason } };
    })
    .add('DELETE', '/api/mobile/presence', (ctx) => {
      const player = auth.requireToken(ctx);
      state().positions.delete(player.playerId);
      return { status: 204 };
    })
    .add('GET', '/api/mobile/presence/nearby', (ctx) => {
      const player = auth.requireToken(ctx);
      const mine = state().positions.get(player.playerId);
      if (!mine) return { status: 200, body: { items: [], active: false } };
      const items = graph.acceptedOf(player.playerId).flatMap((c) => {
        const theirs = state().positions.get(c.otherPlayerId);
        if (!theirs) return [];
        const meters = distanceMeters(mine, theirs);
        if (meters > NEARBY_METERS) return [];
        return [{ playerId: c.otherPlayerId, identity: c.other, distanceBand: meters <= HERE_METERS ? 'here' : 'near', connectionId: c.id }];
      });
      return { status: 200, body: { items, active: true } };
    })
    .add('GET', '/api/mobile/presence/shared', (ctx) => {
      const player = auth.requireToken(ctx);
      const items = graph.acceptedOf(player.playerId).flatMap((c) => {
        const level = graph.sharingBy(c.id, c.otherPlayerId);
        const at = state().positions.get(c.otherPlayerId);
        if (level === 'None' || !at) return [];
        const precise = level === 'Precise';
        return [
          {
            playerId: c.otherPlayerId,
            identity: c.other,
            latitude: precise ? at.latitude : roughly(at.latitude),
            longitude: precise ? at.longitude : roughly(at.longitude),
            accuracyMeters: precise ? at.accuracyMeters : null,
            areaRadiusMeters: precise ? null : AREA_RADIUS_METERS,
            level,
            connectionId: c.id,
          },
        ];
      });
      return { status: 200, body: { items } };
    })
    .add('POST', '/api/mobile/meet/requests', (ctx) => {
      const player = auth.requireToken(ctx);
      const connectionId = requiredText(jsonBody(ctx), 'connectionId');
      const seen = graph.seenBy(connectionId, player.playerId);
      if (!seen) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
      if (seen.status !== 'Accepted') throw new HttpError(409, 'Only connected members meet.', 'not_connected');
      if (state().meets.some((m) => m.connectionId === connectionId && isOpen(m))) {
        throw new HttpError(409, 'There is an open meet request already.', 'meet_open');
      }
      const meet: StoredMeet = {
        id: randomUUID(),
        connectionId,
        requester: player.playerId,
        target: seen.otherPlayerId,
        status: 'Pending',
        createdUtc: utcNow(),
        positions: new Map(),
        realLifeSessionId: null,
      };
      state().meets.push(meet);
      return { status: 200, body: meetView(meet, player.playerId) };
    })
    .add('GET', '/api/mobile/meet/active', (ctx) => {
      const player = auth.requireToken(ctx);
      const items = state()
        .meets.filter((m) => (m.requester === player.playerId || m.target === player.playerId) && isOpen(settle(m)))
        .map((m) => meetView(m, player.playerId));
      return { status: 200, body: { items } };
    })
    .add('GET', '/api/mobile/meet/requests/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: meetView(meetOf(player, ctx.params.id ?? ''), player.playerId) };
    })
    .add('POST', '/api/mobile/meet/requests/:id/accept', (ctx) => {
      const player = auth.requireToken(ctx);
      const m = meetOf(player, ctx.params.id ?? '');
      if (m.status !== 'Pending' || m.target !== player.playerId) throw new HttpError(409, 'There is nothing to accept.', 'not_pending');
      m.status = 'Accepted';
      return { status: 200, body: meetView(m, player.playerId) };
    })
    .add('POST', '/api/mobile/meet/requests/:id/decline', (ctx) => {
      const player = auth.requireToken(ctx);
      const m = meetOf(player, ctx.params.id ?? '');
      if (m.status !== 'Pending' || m.target !== player.playerId) throw new HttpError(409, 'There is nothing to decline.', 'not_pending');
      close(m, 'Declined');
      return { status: 200, body: meetView(m, player.playerId) };
    })
    .add('POST', '/api/mobile/meet/requests/:id/end', (ctx) => {
      const player = auth.requireToken(ctx);
      const m = meetOf(player, ctx.params.id ?? '');
      if (!isOpen(m)) throw new HttpError(409, 'This meet request is over.', 'meet_closed');
      if (m.status === 'Pending' && m.requester !== player.playerId) throw new HttpError(409, 'Answer it instead.', 'not_requester');
      close(m, m.status === 'Pending' ? 'Withdrawn' : 'Ended');
      return { status: 200, body: meetView(m, player.playerId) };
    })
    .add('POST', '/api/mobile/meet/requests/:id/position', (ctx) => {
      const player = auth.requireToken(ctx);
      const m = meetOf(player, ctx.params.id ?? '');
      if (m.status !== 'Accepted') throw new HttpError(409, 'Positions are shared only while you both agreed to meet.', 'meet_not_accepted');
      const position = positionOf(jsonBody(ctx));
      m.positions.set(player.playerId, position);
      state().meetPositions.push({ meetId: m.id, playerId: player.playerId, receivedUtc: utcNow(), ...position });
      return { status: 200, body: meetView(m, player.playerId) };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/presence`, (ctx) => {
      const body = jsonBody(ctx);
      state().positions.set(requiredText(body, 'playerId'), positionOf(body));
      return { status: 200, body: { ok: true } };
    })
    .add('GET', `${CONTROL_PREFIX}/presence`, () => ({
      status: 200,
      body: { positions: Object.fromEntries(state().positions), reports: state().reports },
    }))
    .add('POST', `${CONTROL_PREFIX}/meet/requests/:id`, (ctx) => {
      const body = jsonBody(ctx);
      const m = state().meets.find((x) => x.id === ctx.params.id);
      if (!m) throw new HttpError(404, 'There is no such meet request.', 'meet_not_found');
      const status = textField(body, 'status');
      if (status === 'Pending' || status === 'Accepted') m.status = status;
      else if (status !== undefined) close(m, status);
      const sessionId = textField(body, 'realLifeSessionId');
      if (sessionId !== undefined) m.realLifeSessionId = sessionId;
      return { status: 200, body: meetView(m, m.requester) };
    })
    .add('GET', `${CONTROL_PREFIX}/meet/positions`, () => ({ status: 200, body: state().meetPositions }));
};
