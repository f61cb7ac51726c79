import { randomUUID } from 'node:crypto';
import { authFor } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { encodePayload, readWire, signatureHolds, signedWire, testSigningKey, type ReadWire } from './barcodeSigning.ts';
import { connectionsFor } from './connections.ts';
import { jsonBody, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor } from './identities.ts';
import type { Resource } from './resource.ts';

const BEACON_PREFIX = 'OPP1';
/** Outlives the client's renewal, every 12 minutes, with room to spare. */
const BEACON_LIFETIME_S = 20 * 60;
const SOURCES = ['ProximityCode', 'ProximityBluetooth', 'ProximityWifi'];

interface Side {
  playerId: string;
  identityId: string;
  name: string;
  imageUrl: string | null;
}

interface StoredHandshake {
  id: string;
  sides: [Side, Side];
  /** Who confirmed, with the source they heard the other by. */
  submitted: Map<string, string>;
  createdUtc: string;
  status: 'waiting' | 'confirmed';
  connectionId: string | null;
}

interface ProximityState {
  beacons: Map<string, { ownerPlayerId: string; wire: string }>;
  handshakes: StoredHandshake[];
  submissions: Array<{ playerId: string; status: number; code: string | null; receivedUtc: string }>;
}

function text(fields: Fields, name: string): string | null {
  const value = fields[name];
  return typeof value === 'string' && value !== '' ? value : null;
}

function sideOf(read: ReadWire): Side {
  const p = read.payload;
  return { playerId: text(p, 'p') ?? '', identityId: text(p, 'i') ?? '', name: text(p, 'n') ?? '', imageUrl: text(p, 'u') };
}

/**
 * Proximity sessions: beacons (signed `OPP1` codes of one identity, short-lived), their
 * lookup by id prefix for radios, and handshakes: when both members confirmed the other's
 * beacon, they are connected and the meeting is on record. Tests: GET
 * /__control/proximity/submissions lists every submission with the status it was answered.
 */
export const proximity: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const graph = connectionsFor(store);
  const state = store.slice<ProximityState>('proximity', () => ({ beacons: new Map(), handshakes: [], submissions: [] }));

  function verified(wire: unknown, field: string): ReadWire {
    const read = typeof wire === 'string' ? readWire(wire, BEACON_PREFIX) : null;
    if (!read || read.payload.k !== testSigningKey.kid || !signatureHolds(read, testSigningKey)) {
      throw new HttpError(400, `${field} is not one of our beacons.`, 'beacon_invalid');
    }
    if (typeof read.payload.ea !== 'number' || read.payload.ea <= Date.now() / 1000) {
      throw new HttpError(410, 'That beacon has expired.', 'beacon_expired');
    }
    return read;
  }

  function view(h: StoredHandshake, viewer: string) {
    const other = h.sides.find((s) => s.playerId !== viewer) ?? h.sides[1];
    return { handshakeId: h.id, createdUtc: h.createdUtc, name: other.name || null, status: h.status, connectionId: h.connectionId, otherPlayerId: other.playerId };
  }

  router
    .add('POST', '/api/mobile/proximity/beacon', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const identity = identities.actingAs(player, requiredText(body, 'identityId'));
      const circleId = textField(body, 'circleId') ?? null;
      const now = Math.floor(Date.now() / 1000);
      const id = randomUUID();
      const payload: Fields = {
        v: 1,
        k: testSigningKey.kid,
        j: id,
        p: player.playerId,
        i: identity.id,
        n: identity.nickname,
        ia: now,
        ea: now + BEACON_LIFETIME_S,
        ...(identity.imageUrl ? { u: identity.imageUrl } : {}),
        ...(circleId ? { c: circleId } : {}),
      };
      const wire = signedWire(BEACON_PREFIX, encodePayload(payload), testSigningKey);
      state().beacons.set(id, { ownerPlayerId: player.playerId, wire });
      return { status: 200, body: { id, payload: wire } };
    })
    .add('GET', '/api/mobile/proximity/beacons/:prefix', (ctx) => {
      auth.requireToken(ctx);
      const prefix = (ctx.params.prefix ?? '').toLowerCase();
      if (!/^[0-9a-f]{16}$/.test(prefix)) throw new HttpError(400, 'Send the first 16 digits of a beacon id.', 'invalid_prefix');
      const found = [...state().beacons].find(([id]) => id.replaceAll('-', '').startsWith(prefix));
      if (!found) throw new HttpError(404, 'No such beacon.', 'beacon_not_found');
      return { status: 200, body: { payload: found[1].wire } };
    })
    .add('POST', '/api/mobile/encounters/proximity', (ctx) => {
      const player = auth.requireToken(ctx);
      const log = (status: number, code: string | null) => state().submissions.push({ playerId: player.playerId, status, code, receivedUtc: utcNow() });
      try {
        const body = jsonBody(ctx);
        const source = textField(body, 'source');
        if (source === undefined || !SOURCES.includes(source)) throw new HttpError(400, `source is one of ${SOURCES.join(', ')}.`, 'invalid_field');
        const mine = sideOf(verified(body.mine, 'mine'));
        const theirs = sideOf(verified(body.theirs, 'theirs'));
        if (mine.playerId !== player.playerId) throw new HttpError(403, 'That beacon is not yours.', 'beacon_not_yours');
        if (theirs.playerId === player.playerId) throw new HttpError(400, 'That is your own beacon.', 'handshake_self');
        let h = state().handshakes.find((x) => x.status === 'waiting' && x.sides.some((s) => s.playerId === theirs.playerId) && x.sides.some((s) => s.playerId === player.playerId));
        if (!h) {
          h = { id: randomUUID(), sides: [mine, theirs], submitted: new Map(), createdUtc: utcNow(), status: 'waiting', connectionId: null };
          state().handshakes.push(h);
        }
        h.submitted.set(player.playerId, source);
        if (h.submitted.size === 2) {
          const [a, b] = h.sides;
          h.connectionId =
            graph.between(a.playerId, b.playerId) ??
            graph.connect({
              playerId: a.playerId,
              otherPlayerId: b.playerId,
              identity: { id: a.identityId, nickname: a.name, imageUrl: a.imageUrl },
              otherIdentity: { id: b.identityId, nickname: b.name, imageUrl: b.imageUrl },
            });
          graph.addEncounter(h.connectionId, player.playerId, { type: 'RealWorld', source, confirmed: true });
          h.status = 'confirmed';
        }
        log(200, null);
        return { status: 200, body: view(h, player.playerId) };
      } catch (error) {
        log(error instanceof HttpError ? error.status : 500, error instanceof HttpError ? error.code : null);
        throw error;
      }
    })
    .add('GET', '/api/mobile/proximity/handshakes', (ctx) => {
      const player = auth.requireToken(ctx);
      const own = state().handshakes.filter((h) => h.submitted.has(player.playerId));
      return { status: 200, body: own.reverse().map((h) => view(h, player.playerId)) };
    });

  control.add('GET', `${CONTROL_PREFIX}/proximity/submissions`, () => ({ status: 200, body: state().submissions }));
};
