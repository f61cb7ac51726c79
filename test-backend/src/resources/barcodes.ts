import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import {
  encodePayload,
  newSigningKey,
  readWire,
  signatureHolds,
  signedWire,
  testSigningKey,
  type SigningKey,
} from './barcodeSigning.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { connectionsFor } from './connections.ts';
import { jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor, type ActingIdentity } from './identities.ts';
import type { Resource } from './resource.ts';
import type { Handler } from '../router.ts';

const CODE_PREFIX = 'OP1';
/** An issued code is good for a day: long enough to be scanned offline and redeemed later. */
const CODE_LIFETIME_S = 24 * 3600;
const MAX_ITEMS = 50;
/** How far a scanning device's clock may run ahead of ours. */
const CLOCK_SKEW_S = 300;

type Target = 'identity' | 'circle';

interface IssuedCode {
  id: string;
  ownerPlayerId: string;
  target: Target;
  identityId: string;
  circleId: string | null;
  wire: string;
  issuedUtc: string;
  expiresUtc: string;
  revoked: boolean;
}

interface RedeemResult {
  status: 'ok' | 'already' | 'failed';
  code: string | null;
  error: string | null;
  connectionId: string | null;
  circleId: string | null;
}

interface BarcodeState {
  codes: Map<string, IssuedCode>;
  /** Keys added by tests, besides the test key; every one is listed. */
  extraKeys: SigningKey[];
  issuingKid: string;
  /** Answers (and acts on) only this many items of a redeem call; null for all. */
  redeemLimit: number | null;
  redemptions: Array<{ playerId: string; codeId: string; target: Target; result: RedeemResult }>;
}

function failed(code: string, error: string): RedeemResult {
  return { status: 'failed', code, error, connectionId: null, circleId: null };
}

function targetOf(body: Fields): Target {
  const target = textField(body, 'target') ?? 'identity';
  if (target !== 'identity' && target !== 'circle') throw new HttpError(400, 'target is identity or circle.', 'invalid_field');
  return target;
}

function text(fields: Fields, name: string): string | null {
  const value = fields[name];
  return typeof value === 'string' && value !== '' ? value : null;
}

/**
 * Signed codes. A member issues one as one of their identities, for that identity or for a
 * circle they are in (POST barcodes); whoever scans it verifies it offline with the key list
 * (GET barcodes/keys, no token) and later redeems it in batches of at most 50 (POST
 * connections/redeem-offline, circles/redeem-offline), one result per item in item order; an
 * identity code makes a connection, a circle code a membership.
 *
 * Tests: POST /__control/barcodes {playerId, target?, identityId?, name?, imageUrl?, circleId?,
 * circleName?, circleType?, expiresInSeconds?, kid?} issues a code as told (answer {id,
 * payload}); POST /__control/barcodes/sign {payload (object) | encoded (text), prefix?, kid?}
 * signs anything (answer {wire}); POST /__control/barcodes/keys {kid} adds a listed key;
 * POST /__control/barcodes/issuing-key {kid} picks the key that signs issued codes;
 * POST /__control/barcodes/redeem-limit {limit | null} makes redeem calls answer only that many
 * items; GET /__control/barcodes/redemptions lists what happened.
 */
export const barcodes: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const circles = circleRecordsFor(store);
  const graph = connectionsFor(store);
  const state = store.slice<BarcodeState>(
    'barcodes',
    () => ({
      codes: new Map(),
      extraKeys: [],
      issuingKid: testSigningKey.kid,
      redeemLimit: null,
      redemptions: [],
    }),
    { notKept: ['redeemLimit'] },
  );

  const allKeys = (): SigningKey[] => [testSigningKey, ...state().extraKeys];
  const keyFor = (kid: unknown): SigningKey | undefined => allKeys().find((k) => k.kid === kid);

  function signingKey(kid: string | undefined): SigningKey {
    const key = keyFor(kid ?? state().issuingKid);
    if (!key) throw new HttpError(404, 'No such key.', 'key_not_found');
    return key;
  }

  function issue(
    owner: Player,
    identity: ActingIdentity,
    target: Target,
    circle: { id: string; name: string; type: string } | null,
    options: { expiresInSeconds?: number; kid?: string } = {},
  ): IssuedCode {
    const now = Math.floor(Date.now() / 1000);
    const expires = now + (options.expiresInSeconds ?? CODE_LIFETIME_S);
    const id = randomUUID();
    const payload: Fields = {
      v: 1,
      t: target,
      k: signingKey(options.kid).kid,
      j: id,
      p: owner.playerId,
      i: identity.id,
      n: identity.nickname,
      ia: now,
      ea: expires,
      ...(identity.imageUrl ? { u: identity.imageUrl } : {}),
      ...(circle ? { c: circle.id, cn: circle.name, ct: circle.type } : {}),
    };
    const code: IssuedCode = {
      id,
      ownerPlayerId: owner.playerId,
      target,
      identityId: identity.id,
      circleId: circle?.id ?? null,
      wire: signedWire(CODE_PREFIX, encodePayload(payload), signingKey(options.kid)),
      issuedUtc: utcNow(now * 1000),
      expiresUtc: utcNow(expires * 1000),
      revoked: false,
    };
    state().codes.set(id, code);
    return code;
  }

  function issued(code: IssuedCode) {
    const { wire, ownerPlayerId: _owner, revoked: _revoked, ...fields } = code;
    return { ...fields, payload: wire };
  }

  /** The circle a member may issue a code for: one they are in. */
  function circleFor(player: Player, circleId: string) {
    const circle = circles.describe(circleId);
    if (!circle) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
    if (!circles.isMember(circleId, player.playerId)) throw new HttpError(403, 'You are not in this circle.', 'not_member');
    return { id: circleId, name: circle.name, type: circle.type };
  }

  /**
   * The moment the scanning device accepted the code: as it says, but never in our future,
   * and never before the code was issued (a device saying so would pass off an expired code).
   */
  function acceptedSecond(item: Fields, issuedAt: number): number {
    const now = Date.now() / 1000;
    const said = typeof item.acceptedAt === 'string' ? Date.parse(item.acceptedAt) / 1000 : Number.NaN;
    return Number.isFinite(said) && said >= issuedAt ? Math.min(said, now + CLOCK_SKEW_S) : now;
  }

  function redeemOne(player: Player, item: unknown, target: Target): RedeemResult {
    if (typeof item !== 'object' || item === null || Array.isArray(item)) return failed('barcode_invalid', 'That is not a code.');
    const fields = item as Fields;
    const read = typeof fields.payload === 'string' ? readWire(fields.payload, CODE_PREFIX) : null;
    if (!read) return failed('barcode_invalid', 'That is not a code.');
    const key = keyFor(read.payload.k);
    if (!key || !signatureHolds(read, key)) return failed('barcode_invalid', 'That code was not signed by us.');
    const p = read.payload;
    if (p.t !== target) return failed('barcode_target_mismatch', 'That is the wrong kind of code for this.');
    const codeId = text(p, 'j');
    if (codeId !== null && state().codes.get(codeId)?.revoked) return failed('barcode_revoked', 'That code was withdrawn.');
    if (typeof p.ea !== 'number' || acceptedSecond(fields, typeof p.ia === 'number' ? p.ia : 0) >= p.ea) return failed('barcode_expired', 'That code had expired.');
    let joiner: ActingIdentity;
    try {
      joiner = identities.actingAs(player, typeof fields.identityId === 'string' ? fields.identityId : '');
    } catch {
      return failed('identity_not_yours', 'That identity is not one of yours.');
    }
    const issuer = auth.findPlayer(text(p, 'p') ?? '');
    if (!issuer) return failed('member_not_found', 'That member no longer exists.');
    if (issuer.playerId === player.playerId) return failed('connection_self', 'That was your own code.');
    if (target === 'circle') {
      const circleId = text(p, 'c');
      if (circleId === null || !circles.exists(circleId)) return failed('circle_not_found', 'That circle no longer exists.');
      const already = circles.isMember(circleId, player.playerId);
      if (!already) circles.addMember(circleId, player.playerId, joiner);
      return { status: already ? 'already' : 'ok', code: null, error: null, connectionId: null, circleId };
    }
    const existing = graph.between(issuer.playerId, player.playerId);
    const connectionId =
      existing ??
      graph.connect({
        playerId: issuer.playerId,
        otherPlayerId: player.playerId,
        identity: { id: text(p, 'i') ?? '', nickname: text(p, 'n') ?? '', imageUrl: text(p, 'u') },
        otherIdentity: joiner,
      });
    return { status: existing ? 'already' : 'ok', code: null, error: null, connectionId, circleId: null };
  }

  function redeem(target: Target): Handler {
    return (ctx) => {
      const player = auth.requireToken(ctx);
      const items = jsonBody(ctx).items;
      if (!Array.isArray(items)) throw new HttpError(400, 'items must be a list.', 'invalid_field');
      if (items.length > MAX_ITEMS) throw new HttpError(400, `Send at most ${MAX_ITEMS} items at a time.`, 'too_many_items');
      const limit = state().redeemLimit;
      const answered = limit === null ? items : items.slice(0, limit);
      const results = answered.map((item) => {
        const result = redeemOne(player, item, target);
        const payload = (item as Fields | null)?.payload;
        const codeId = typeof payload === 'string' ? (text(readWire(payload, CODE_PREFIX)?.payload ?? {}, 'j') ?? '') : '';
        state().redemptions.push({ playerId: player.playerId, codeId, target, result });
        return result;
      });
      return { status: 200, body: { results } };
    };
  }

  router
    .add('GET', '/api/mobile/barcodes/keys', () => ({
      status: 200,
      body: allKeys().map((k) => ({ kid: k.kid, publicKey: k.publicKeyHex })),
    }))
    .add('POST', '/api/mobile/barcodes', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const target = targetOf(body);
      const identity = identities.actingAs(player, requiredText(body, 'identityId'));
      const circle = target === 'circle' ? circleFor(player, requiredText(body, 'circleId')) : null;
      return { status: 200, body: issued(issue(player, identity, target, circle)) };
    })
    .add('GET', '/api/mobile/barcodes', (ctx) => {
      const player = auth.requireToken(ctx);
      const own = [...state().codes.values()].filter((c) => c.ownerPlayerId === player.playerId && !c.revoked);
      return { status: 200, body: own.map(issued) };
    })
    .add('DELETE', '/api/mobile/barcodes/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const code = state().codes.get(ctx.params.id ?? '');
      if (!code || code.ownerPlayerId !== player.playerId || code.revoked) throw new HttpError(404, 'No such code.', 'barcode_not_found');
      code.revoked = true;
      return { status: 204 };
    })
    .add('POST', '/api/mobile/connections/redeem-offline', redeem('identity'))
    .add('POST', '/api/mobile/circles/redeem-offline', redeem('circle'));

  control
    .add('POST', `${CONTROL_PREFIX}/barcodes`, (ctx) => {
      const body = jsonBody(ctx);
      const player = auth.findPlayer(requiredText(body, 'playerId'));
      if (!player) throw new HttpError(404, 'No such player', 'player_not_found');
      const target = targetOf(body);
      const identity: ActingIdentity = {
        id: textField(body, 'identityId') ?? `id-${player.playerId}`,
        nickname: textField(body, 'name') ?? player.nickname,
        imageUrl: textField(body, 'imageUrl') ?? null,
      };
      const circle =
        target === 'circle'
          ? { id: requiredText(body, 'circleId'), name: textField(body, 'circleName') ?? 'Circle', type: textField(body, 'circleType') ?? 'Other' }
          : null;
      const expiresInSeconds = numberField(body, 'expiresInSeconds');
      const kid = textField(body, 'kid');
      const code = issue(player, identity, target, circle, {
        ...(expiresInSeconds === undefined ? {} : { expiresInSeconds }),
        ...(kid === undefined ? {} : { kid }),
      });
      return { status: 200, body: issued(code) };
    })
    .add('POST', `${CONTROL_PREFIX}/barcodes/sign`, (ctx) => {
      const body = jsonBody(ctx);
      const payload = body.payload;
      const encoded =
        typeof payload === 'object' && payload !== null && !Array.isArray(payload) ? encodePayload(payload as Fields) : requiredText(body, 'encoded');
      return { status: 200, body: { wire: signedWire(textField(body, 'prefix') ?? CODE_PREFIX, encoded, signingKey(textField(body, 'kid'))) } };
    })
    .add('POST', `${CONTROL_PREFIX}/barcodes/keys`, (ctx) => {
      const kid = requiredText(jsonBody(ctx), 'kid');
      if (keyFor(kid)) throw new HttpError(409, 'That key id is taken.', 'key_taken');
      const key = newSigningKey(kid);
      state().extraKeys.push(key);
      return { status: 200, body: { kid, publicKey: key.publicKeyHex } };
    })
    .add('POST', `${CONTROL_PREFIX}/barcodes/issuing-key`, (ctx) => {
      state().issuingKid = signingKey(requiredText(jsonBody(ctx), 'kid')).kid;
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/barcodes/redeem-limit`, (ctx) => {
      const limit = jsonBody(ctx).limit;
      if (limit !== null && (!Number.isInteger(limit) || (limit as number) < 0)) {
        throw new HttpError(400, 'limit is a whole number or null.', 'invalid_control');
      }
      state().redeemLimit = limit as number | null;
      return { status: 200, body: { ok: true } };
    })
    .add('GET', `${CONTROL_PREFIX}/barcodes/redemptions`, () => ({ status: 200, body: state().redemptions }));
};
