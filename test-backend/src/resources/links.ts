import { randomBytes, randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { connectionsFor } from './connections.ts';
import { identitiesFor, type ActingIdentity } from './identities.ts';
import type { Resource } from './resource.ts';

const PLATFORMS = ['ios', 'android', 'other'] as const;
/** Where the backend says an issued link lives; the client shows and shares it as it comes. */
export const LINK_ORIGIN = 'https://link.orvantancepellit.test';
const REFERRER_TOKEN = /(?:^|&)op_token=([A-Za-z0-9_-]{20,64})(?:&|$)/;

type Platform = (typeof PLATFORMS)[number];

export interface InvitationLink {
  id: string;
  token: string;
  /** Null for a link that a test put in place by its preview alone. */
  ownerPlayerId: string | null;
  target: 'identity' | 'circle';
  identityId: string | null;
  circleId: string | null;
  preview: Fields;
  createdUtc: string;
  revoked: boolean;
}

/** What a redemption led to: one connection per inviting identity and member, one membership per circle. */
export interface Redemption {
  token: string;
  playerId: string;
  identityId: string;
  target: 'identity' | 'circle';
  connectionId: string | null;
  circleId: string | null;
  redeemedUtc: string;
}

interface Visit {
  token: string;
  platform: Platform;
  visitedUtc: string;
  claimed: boolean;
}

interface LinkState {
  links: Map<string, InvitationLink>;
  redemptions: Redemption[];
  visits: Visit[];
}

/** The `preview` object of a control call that puts a preview in place. */
export function previewOf(body: Fields): Fields {
  const preview = body.preview;
  if (typeof preview !== 'object' || preview === null || Array.isArray(preview)) {
    throw new HttpError(400, 'preview must be a JSON object', 'invalid_control');
  }
  return preview as Fields;
}

function newToken(): string {
  return randomBytes(16).toString('base64url');
}

function targetOf(body: Fields): 'identity' | 'circle' {
  const target = textField(body, 'target');
  if (target !== 'identity' && target !== 'circle') throw new HttpError(400, 'target is identity or circle.', 'invalid_field');
  return target;
}

function platformOf(body: Fields): Platform {
  const platform = textField(body, 'platform');
  if (!PLATFORMS.includes(platform as Platform)) throw new HttpError(400, 'platform is ios, android or other.', 'invalid_field');
  return platform as Platform;
}

function failed(code: string, error: string) {
  return { status: 200, body: { status: 'failed', code, error } };
}

/**
 * Invitation links. A member issues one as one of their own identities, for that identity or
 * for a circle they are in (POST links); a visitor resolves its preview without a token and
 * redeems it as one of their own identities; an identity link makes one connection per
 * inviting identity and member, a circle link one membership. Tests issue links as they are
 * told with POST /__control/links {playerId, target, identityId?, name?, imageUrl?,
 * circleId?, circleName?, circleType?, circleMemberCount?, token?} (answer {id, token, url}),
 * or put a bare preview in place with {token, preview}; GET /__control/links/redemptions and
 * /__control/links/visits show what happened, DELETE /__control/links/:token withdraws one.
 */
export const links: Resource = (router, store, control) => {
  const auth = authFor(store);
  const state = store.slice<LinkState>('links', () => ({ links: new Map(), redemptions: [], visits: [] }));
  const graph = connectionsFor(store);
  const circles = circleRecordsFor(store);
  const identities = identitiesFor(store);

  function add(init: Omit<InvitationLink, 'id' | 'createdUtc' | 'revoked' | 'token'> & { token?: string }): InvitationLink {
    const token = init.token ?? newToken();
    if (state().links.has(token)) throw new HttpError(409, 'That token is taken.', 'token_taken');
    const link: InvitationLink = { ...init, token, id: randomUUID(), createdUtc: utcNow(), revoked: false };
    state().links.set(token, link);
    return link;
  }

  function issued(link: InvitationLink) {
    return { id: link.id, token: link.token, target: link.target, url: `${LINK_ORIGIN}/join/${link.token}`, createdUtc: link.createdUtc };
  }

  function live(token: string): InvitationLink | null {
    const link = state().links.get(token);
    return link && !link.revoked ? link : null;
  }

  /** A link as a test sets it up: identity, names and counts as the body gives them. */
  function issueAsTold(player: Player, body: Fields): InvitationLink {
    const target = targetOf(body);
    const identityId = requiredText(body, 'identityId');
    const circleId = target === 'circle' ? requiredText(body, 'circleId') : null;
    const count = numberField(body, 'circleMemberCount');
    const preview: Fields = {
      target,
      name: textField(body, 'name') ?? player.nickname,
      imageUrl: textField(body, 'imageUrl') ?? null,
      ...(target === 'circle'
        ? {
            circleName: textField(body, 'circleName') ?? 'Circle',
            circleType: textField(body, 'circleType') ?? 'Other',
            circleMemberCount: count ?? 1,
          }
        : {}),
    };
    const token = textField(body, 'token');
    return add({ ownerPlayerId: player.playerId, target, identityId, circleId, preview, ...(token ? { token } : {}) });
  }

  /**
   * A link a member issues: as one of their own identities, and for a circle only one they
   * are in. The preview shows the identity's and the circle's own records, whatever the body
   * says about them.
   */
  function issueAsMember(player: Player, body: Fields): InvitationLink {
    const target = targetOf(body);
    const identity = identities.actingAs(player, requiredText(body, 'identityId'));
    let preview: Fields = { target, name: identity.nickname, imageUrl: identity.imageUrl };
    let circleId: string | null = null;
    if (target === 'circle') {
      circleId = requiredText(body, 'circleId');
      const circle = circles.describe(circleId);
      if (!circle) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
      if (!circles.isMember(circleId, player.playerId)) throw new HttpError(403, 'You are not in this circle.', 'not_member');
      preview = { ...preview, circleName: circle.name, circleType: circle.type, circleMemberCount: circle.memberCount };
    }
    return add({ ownerPlayerId: player.playerId, target, identityId: identity.id, circleId, preview });
  }

  function redeem(player: Player, link: InvitationLink, joiner: ActingIdentity) {
    if (link.ownerPlayerId === player.playerId) return failed('connection_self', 'That was your own link.');
    const name = (link.target === 'circle' ? link.preview.circleName : link.preview.name) ?? null;
    const earlier = state().redemptions.find((r) =>
      link.target === 'circle'
        ? r.target === 'circle' && r.circleId === (link.circleId ?? link.token) && r.playerId === player.playerId
        : r.target === 'identity' && r.token === link.token && r.playerId === player.playerId,
    );
    if (earlier) {
      return { status: 200, body: { status: 'already', name, connectionId: earlier.connectionId, circleId: earlier.circleId } };
    }
    const circleId = link.target === 'circle' ? (link.circleId ?? link.token) : null;
    if (circleId !== null && link.circleId !== null && !circles.exists(circleId)) {
      return failed('circle_not_found', 'That circle no longer exists.');
    }
    let connectionId: string | null = null;
    if (link.target === 'identity') {
      // A link that a test put in place by its preview alone has nobody to connect with.
      connectionId =
        link.ownerPlayerId === null
          ? randomUUID()
          : graph.connect({
              playerId: link.ownerPlayerId,
              otherPlayerId: player.playerId,
              identity: {
                id: link.identityId ?? '',
                nickname: String(link.preview.name ?? ''),
                imageUrl: typeof link.preview.imageUrl === 'string' ? link.preview.imageUrl : null,
              },
              otherIdentity: joiner,
            });
    } else if (link.circleId !== null) {
      circles.addMember(link.circleId, player.playerId, joiner);
    }
    const redemption: Redemption = {
      token: link.token,
      playerId: player.playerId,
      identityId: joiner.id,
      target: link.target,
      connectionId,
      circleId,
      redeemedUtc: utcNow(),
    };
    state().redemptions.push(redemption);
    return { status: 200, body: { status: 'ok', name, connectionId: redemption.connectionId, circleId: redemption.circleId } };
  }

  router
    .add('POST', '/api/mobile/links', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: issued(issueAsMember(player, jsonBody(ctx))) };
    })
    .add('GET', '/api/mobile/links', (ctx) => {
      const player = auth.requireToken(ctx);
      const own = [...state().links.values()].filter((l) => l.ownerPlayerId === player.playerId && !l.revoked);
      return { status: 200, body: own.map(issued) };
    })
    .add('DELETE', '/api/mobile/links/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const link = [...state().links.values()].find((l) => l.id === ctx.params.id && l.ownerPlayerId === player.playerId);
      if (!link || link.revoked) throw new HttpError(404, 'No such link.', 'link_not_found');
      link.revoked = true;
      return { status: 204 };
    })
    .add('GET', '/api/mobile/links/resolve/:token', ({ params }) => {
      const link = live(params.token ?? '');
      if (!link) throw new HttpError(404, 'That link is not valid any more.', 'link_not_found');
      // The inviting identity is named too, so its picture keeps the colour it has elsewhere.
      return { status: 200, body: link.identityId === null ? link.preview : { ...link.preview, identityId: link.identityId } };
    })
    .add('POST', '/api/mobile/links/claim-pending', (ctx) => {
      const platform = platformOf(jsonBody(ctx));
      const visit = state()
        .visits.filter((v) => v.platform === platform && !v.claimed && live(v.token))
        .at(-1);
      if (!visit) return { status: 200, body: {} };
      visit.claimed = true;
      return { status: 200, body: { token: visit.token } };
    })
    .add('POST', '/api/mobile/links/claim-referrer', (ctx) => {
      const referrer = requiredText(jsonBody(ctx), 'referrer');
      let decoded = referrer;
      try {
        decoded = decodeURIComponent(referrer);
      } catch {
        // An undecodable referrer is read as it stands.
      }
      const token = REFERRER_TOKEN.exec(decoded)?.[1];
      return { status: 200, body: token && live(token) ? { token } : {} };
    })
    .add('POST', '/api/mobile/links/:token/redeem', (ctx) => {
      const player = auth.requireToken(ctx);
      const joiner = identities.actingAs(player, requiredText(jsonBody(ctx), 'identityId'));
      const link = live(ctx.params.token ?? '');
      if (!link) return failed('link_not_found', 'That link is not valid any more.');
      return redeem(player, link, joiner);
    })
    .add('POST', '/api/mobile/links/:token/remember', (ctx) => {
      const platform = platformOf(jsonBody(ctx));
      const link = live(ctx.params.token ?? '');
      if (!link) throw new HttpError(404, 'That link is not valid any more.', 'link_not_found');
      state().visits.push({ token: link.token, platform, visitedUtc: utcNow(), claimed: false });
      return { status: 204 };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/links`, (ctx) => {
      const body = jsonBody(ctx);
      if (body.preview !== undefined) {
        const preview = previewOf(body);
        const token = requiredText(body, 'token');
        state().links.delete(token);
        const target = preview.target === 'circle' ? 'circle' : 'identity';
        add({ token, ownerPlayerId: null, target, identityId: null, circleId: textField(body, 'circleId') ?? null, preview });
        return { status: 200, body: { ok: true } };
      }
      const player = auth.findPlayer(requiredText(body, 'playerId'));
      if (!player) throw new HttpError(404, 'No such player', 'player_not_found');
      return { status: 200, body: issued(issueAsTold(player, body)) };
    })
    .add('DELETE', `${CONTROL_PREFIX}/links/:token`, ({ params }) => {
      const link = state().links.get(params.token ?? '');
      if (!link) throw new HttpError(404, 'No such link.', 'link_not_found');
      link.revoked = true;
      return { status: 200, body: { ok: true } };
    })
    .add('GET', `${CONTROL_PREFIX}/links/redemptions`, () => ({ status: 200, body: state().redemptions }))
    .add('GET', `${CONTROL_PREFIX}/links/visits`, () => ({ status: 200, body: state().visits }));
};
