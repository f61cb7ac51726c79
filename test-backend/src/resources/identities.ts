import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';
import type { MemoryStore } from '../store.ts';
import { booleanField, jsonBody, requiredText, textField, utcNow, type Fields } from './fields.ts';
import type { Resource } from './resource.ts';

const NAME_MAX = 40;
const ACCESS_KINDS = ['Employment', 'Shared'] as const;

interface Identity {
  id: string;
  ownerPlayerId: string;
  nickname: string;
  imageUrl: string | null;
  isDefault: boolean;
  proximityEnabled: boolean;
  isVerified: boolean;
  pictures: number;
}

interface AccessPeriod {
  identityId: string;
  playerId: string;
  kind: (typeof ACCESS_KINDS)[number];
  grantedUtc: string;
  inactiveUtc: string | null;
  inactiveReason: string | null;
  revoked: boolean;
}

interface IdentityState {
  identities: Identity[];
  /** Players whose identities exist (made on first use, or set by a test). */
  seeded: Set<string>;
  access: AccessPeriod[];
}

function nameOf(raw: string | undefined): string {
  const name = (raw ?? '').trim();
  if (name === '' || name.length > NAME_MAX) throw new HttpError(400, `A name has 1 to ${NAME_MAX} characters.`, 'invalid_name');
  return name;
}

/** The part named `file` of a multipart body, or null when there is none. */
export function multipartFile(ctx: RequestContext): { fileName: string; size: number } | null {
  const match = /^multipart\/form-data;\s*boundary=("?)([^";]+)\1/i.exec(ctx.headers['content-type'] ?? '');
  if (!match || typeof ctx.body !== 'string') return null;
  for (const part of ctx.body.split(`--${match[2]}`)) {
    const headerEnd = part.indexOf('\r\n\r\n');
    if (headerEnd === -1) continue;
    const head = part.slice(0, headerEnd);
    if (!/content-disposition:[^\r\n]*\bname="file"/i.test(head)) continue;
    const fileName = /filename="([^"]*)"/i.exec(head)?.[1] ?? '';
    const content = part.slice(headerEnd + 4).replace(/\r\n$/, '');
    return { fileName, size: content.length };
  }
  return null;
}

/** What other resources learn of an identity the caller acts as. */
export interface ActingIdentity {
  id: string;
  nickname: string;
  imageUrl: string | null;
}

export interface IdentityRecords {
  /**
   * The caller's identity with that id: one it owns, or one shared with it. A player with no
   * identity records yet acts as its default identity, which then takes that id (never a
   * client placeholder `local-` id, nor one another record holds). Anything else is refused
   * 403 `identity_not_yours`.
   */
  actingAs(player: Player, identityId: string): ActingIdentity;
  /** The player's own identity with that id (not one shared with it), or null. */
  ownedBy(player: Player, identityId: string): (ActingIdentity & { isVerified: boolean }) | null;
  /** Ties the identity to the verified person: the only verified one of its owner. */
  markVerified(player: Player, identityId: string): void;
  /** The identities the member owns, the default first. */
  ownIdentitiesOf(player: Player): ActingIdentity[];
}

const PLACEHOLDER_PREFIX = 'local-';

function make(owner: string, init: Partial<Identity> & { nickname: string }): Identity {
  return {
    id: randomUUID(),
    ownerPlayerId: owner,
    imageUrl: null,
    isDefault: false,
    proximityEnabled: false,
    isVerified: false,
    pictures: 0,
    ...init,
  };
}

function createRecords(store: MemoryStore) {
  const state = store.slice<IdentityState>('identities', () => ({ identities: [], seeded: new Set(), access: [] }));

  /** A member's list starts with one default identity named after the player. */
  function seed(player: Player, defaultId?: string): void {
    if (state().seeded.has(player.playerId)) return;
    state().seeded.add(player.playerId);
    state().identities.push(make(player.playerId, { nickname: player.nickname, isDefault: true, ...(defaultId ? { id: defaultId } : {}) }));
  }

  function sharedWith(playerId: string): Set<string> {
    const ids = state()
      .access.filter((a) => a.playerId === playerId && a.kind === 'Shared' && !a.revoked && a.inactiveUtc === null)
      .map((a) => a.identityId);
    return new Set(ids);
  }

  const records: IdentityRecords = {
    actingAs(player, identityId) {
      const adoptable =
        !state().seeded.has(player.playerId) &&
        !identityId.startsWith(PLACEHOLDER_PREFIX) &&
        !state().identities.some((i) => i.id === identityId);
      if (adoptable) seed(player, identityId);
      const shared = sharedWith(player.playerId);
      const identity = state().identities.find(
        (i) => i.id === identityId && (i.ownerPlayerId === player.playerId || shared.has(i.id)),
      );
      if (!identity) throw new HttpError(403, 'That identity is not one of yours.', 'identity_not_yours');
      return { id: identity.id, nickname: identity.nickname, imageUrl: identity.imageUrl };
    },
    ownedBy(player, identityId) {
      seed(player);
      const identity = state().identities.find((i) => i.id === identityId && i.ownerPlayerId === player.playerId);
      return identity ? { id: identity.id, nickname: identity.nickname, imageUrl: identity.imageUrl, isVerified: identity.isVerified } : null;
    },
    markVerified(player, identityId) {
      for (const identity of state().identities) {
        if (identity.ownerPlayerId === player.playerId) identity.isVerified = identity.id === identityId;
      }
    },
    ownIdentitiesOf(player) {
      seed(player);
      const owned = state().identities.filter((i) => i.ownerPlayerId === player.playerId);
      return [...owned.filter((i) => i.isDefault), ...owned.filter((i) => !i.isDefault)].map((i) => ({ id: i.id, nickname: i.nickname, imageUrl: i.imageUrl }));
    },
  };
  return { state, seed, sharedWith, records };
}

const registries = new WeakMap<MemoryStore, ReturnType<typeof createRecords>>();

function recordsOf(store: MemoryStore) {
  let entry = registries.get(store);
  if (!entry) {
    entry = createRecords(store);
    registries.set(store, entry);
  }
  return entry;
}

/** The identities of one backend; resources that act as an identity check it here. */
export function identitiesFor(store: MemoryStore): IdentityRecords {
  return recordsOf(store).records;
}

/**
 * Identities of a member, their pictures (multipart part `file`) and the access lists of
 * owned identities. A member's list starts with one default identity named after the
 * player; tests replace it with PUT /__control/players/:id/identities [{nickname, ...}].
 */
export const identities: Resource = (router, store, control) => {
  const auth = authFor(store);
  const { state, seed, sharedWith } = recordsOf(store);

  function listFor(player: Player) {
    seed(player);
    const shared = sharedWith(player.playerId);
    return state()
      .identities.filter((i) => i.ownerPlayerId === player.playerId || shared.has(i.id))
      .map((i) => view(i, player.playerId));
  }

  function view(identity: Identity, viewer: string) {
    const { pictures: _pictures, ...fields } = identity;
    return { ...fields, shared: identity.ownerPlayerId !== viewer };
  }

  /** The caller's own identity; another member's is answered like a missing one. */
  function owned(player: Player, id: string): Identity {
    seed(player);
    const identity = state().identities.find((i) => i.id === id && i.ownerPlayerId === player.playerId);
    if (!identity) throw new HttpError(404, 'No such identity.', 'identity_not_found');
    return identity;
  }

  function currentAccess(identityId: string, playerId: string): AccessPeriod {
    const period = state().access.find((a) => a.identityId === identityId && a.playerId === playerId && !a.revoked);
    if (!period) throw new HttpError(404, 'That member has no access.', 'access_not_found');
    return period;
  }

  function accessEntry(period: AccessPeriod) {
    const member = auth.findPlayer(period.playerId);
    return {
      playerId: period.playerId,
      kind: period.kind,
      active: period.inactiveUtc === null,
      grantedUtc: period.grantedUtc,
      inactiveUtc: period.inactiveUtc,
      ...(member ? { member: { id: member.playerId, nickname: member.nickname, imageUrl: null } } : {}),
    };
  }

  router
    .add('GET', '/api/mobile/identities', (ctx) => ({ status: 200, body: listFor(auth.requireToken(ctx)) }))
    .add('POST', '/api/mobile/identities', (ctx) => {
      const player = auth.requireToken(ctx);
      seed(player);
      const identity = make(player.playerId, { nickname: nameOf(textField(jsonBody(ctx), 'nickname')) });
      state().identities.push(identity);
      return { status: 200, body: view(identity, player.playerId) };
    })
    .add('PATCH', '/api/mobile/identities/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const identity = owned(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const nickname = textField(body, 'nickname');
      const isDefault = booleanField(body, 'isDefault');
      const proximityEnabled = booleanField(body, 'proximityEnabled');
      if (nickname !== undefined && identity.isVerified && nameOf(nickname) !== identity.nickname) {
        throw new HttpError(409, 'A verified identity keeps its name until a fresh check.', 'identity_verified');
      }
      if (nickname !== undefined) identity.nickname = nameOf(nickname);
      if (proximityEnabled !== undefined) identity.proximityEnabled = proximityEnabled;
      if (isDefault === true) {
        for (const other of state().identities) if (other.ownerPlayerId === player.playerId) other.isDefault = false;
        identity.isDefault = true;
      }
      return { status: 200, body: view(identity, player.playerId) };
    })
    .add('DELETE', '/api/mobile/identities/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const identity = owned(player, ctx.params.id ?? '');
      if (identity.isDefault) throw new HttpError(409, 'The default identity cannot be deleted.', 'identity_is_default');
      if (identity.isVerified) throw new HttpError(409, 'A verified identity cannot be deleted.', 'identity_verified');
      state().identities = state().identities.filter((i) => i !== identity);
      state().access = state().access.filter((a) => a.identityId !== identity.id);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/identities/:id/image', (ctx) => {
      const player = auth.requireToken(ctx);
      const identity = owned(player, ctx.params.id ?? '');
      const file = multipartFile(ctx);
      if (!file || file.size === 0) throw new HttpError(400, 'Send the picture as the part file.', 'image_missing');
      identity.pictures += 1;
      identity.imageUrl = `http://${ctx.headers.host ?? 'backend.invalid'}/media/identities/${identity.id}/${identity.pictures}.jpg`;
      return { status: 200, body: { imageUrl: identity.imageUrl, nickname: identity.nickname } };
    })
    .add('DELETE', '/api/mobile/identities/:id/image', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      if (identity.isVerified) throw new HttpError(409, 'A verified identity keeps its picture until a fresh check.', 'identity_verified');
      identity.imageUrl = null;
      return { status: 200, body: { imageUrl: null } };
    })
    .add('GET', '/api/mobile/identities/:id/access/history', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      const only = ctx.query.get('playerId');
      const periods = state().access.filter((a) => a.identityId === identity.id && (only === null || a.playerId === only));
      return { status: 200, body: periods.map((p) => ({ ...accessEntry(p), revoked: p.revoked, reason: p.inactiveReason })) };
    })
    .add('GET', '/api/mobile/identities/:id/access', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      const periods = state().access.filter((a) => a.identityId === identity.id && !a.revoked);
      return { status: 200, body: periods.map(accessEntry) };
    })
    .add('POST', '/api/mobile/identities/:id/access', (ctx) => {
      const player = auth.requireToken(ctx);
      const identity = owned(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const playerId = requiredText(body, 'playerId');
      const kind = textField(body, 'kind');
      if (!ACCESS_KINDS.includes(kind as AccessPeriod['kind'])) throw new HttpError(400, 'kind is Employment or Shared.', 'invalid_field');
      if (playerId === player.playerId || !auth.findPlayer(playerId)) throw new HttpError(404, 'No such member.', 'player_not_found');
      if (state().access.some((a) => a.identityId === identity.id && a.playerId === playerId && !a.revoked)) {
        throw new HttpError(409, 'That member already has access.', 'access_exists');
      }
      state().access.push({
        identityId: identity.id,
        playerId,
        kind: kind as AccessPeriod['kind'],
        grantedUtc: utcNow(),
        inactiveUtc: null,
        inactiveReason: null,
        revoked: false,
      });
      return { status: 204 };
    })
    .add('DELETE', '/api/mobile/identities/:id/access/:playerId', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      const period = currentAccess(identity.id, ctx.params.playerId ?? '');
      period.revoked = true;
      period.inactiveUtc ??= utcNow();
      return { status: 204 };
    })
    .add('POST', '/api/mobile/identities/:id/access/:playerId/inactive', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      const period = currentAccess(identity.id, ctx.params.playerId ?? '');
      period.inactiveUtc ??= utcNow();
      period.inactiveReason = textField(jsonBody(ctx), 'reason') ?? null;
      return { status: 204 };
    })
    .add('POST', '/api/mobile/identities/:id/access/:playerId/reactivate', (ctx) => {
      const identity = owned(auth.requireToken(ctx), ctx.params.id ?? '');
      const period = currentAccess(identity.id, ctx.params.playerId ?? '');
      period.inactiveUtc = null;
      period.inactiveReason = null;
      return { status: 204 };
    });

  control.add('PUT', `${CONTROL_PREFIX}/players/:playerId/identities`, ({ body, params }) => {
    const owner = params.playerId ?? '';
    if (!Array.isArray(body)) throw new HttpError(400, 'body must be a list of identities', 'invalid_control');
    const list = body.map((entry: Fields) => make(owner, { ...entry, nickname: nameOf(textField(entry, 'nickname')) }));
    state().seeded.add(owner);
    state().identities = [...state().identities.filter((i) => i.ownerPlayerId !== owner), ...list];
    return { status: 200, body: list.map((i) => view(i, owner)) };
  });
};
