import { randomBytes, randomUUID } from 'node:crypto';
import { HttpError } from './http.ts';
import { CONTROL_PREFIX } from './control.ts';
import type { RequestContext, Router } from './router.ts';
import type { MemoryStore } from './store.ts';

/** How the backend sees an account: every call with its token is refused while it is not good. */
export type PlayerStanding =
  | { kind: 'good' }
  | { kind: 'gone'; supportEmail?: string }
  | { kind: 'suspended'; ban: Record<string, unknown>; supportEmail?: string };

export interface Player {
  playerId: string;
  nickname: string;
  standing: PlayerStanding;
}

interface AuthState {
  players: Map<string, Player>;
  /** Bearer token to player id; a player may hold several tokens. */
  tokens: Map<string, string>;
  /** Tokens past their life: refused for every call but the renewal of their own player. */
  expired: Map<string, string>;
}

export interface Auth {
  createPlayer(init?: { playerId?: string; nickname?: string }): Player;
  findPlayer(playerId: string): Player | undefined;
  issueToken(playerId: string): string;
  setStanding(playerId: string, standing: PlayerStanding): void;
  /** Ages every live token of the player past its life. */
  expireTokens(playerId: string): void;
  /**
   * The player id behind the call's bearer token, live or expired, without any standing
   * check; null without one. Only token renewal asks this: it needs proof, not a session.
   */
  tokenHolder(ctx: RequestContext): string | null;
  /** The player whose valid token the call carries; refuses the call otherwise. */
  requireToken(ctx: RequestContext): Player;
  /** As requireToken for a call with an Authorization header; null for an anonymous one. */
  optionalToken(ctx: RequestContext): Player | null;
}

const SUPPORT_EMAIL = 'support@vantory.test';

function bearerToken(ctx: RequestContext): string | null {
  const header = ctx.headers.authorization;
  if (header === undefined) return null;
  const match = /^Bearer (\S+)$/.exec(header);
  return match?.[1] ?? '';
}

function standingRefusal(standing: PlayerStanding): HttpError | null {
  switch (standing.kind) {
    case 'gone':
      return new HttpError(401, 'This account no longer exists.', 'account_not_found', {
        supportEmail: standing.supportEmail ?? SUPPORT_EMAIL,
      });
    case 'suspended':
      return new HttpError(403, 'This account is suspended.', 'account_suspended', {
        ban: standing.ban,
        supportEmail: standing.supportEmail ?? SUPPORT_EMAIL,
      });
    default:
      return null;
  }
}

function createAuth(store: MemoryStore): Auth {
  const state = store.slice<AuthState>('auth', () => ({ players: new Map(), tokens: new Map(), expired: new Map() }));

  function player(playerId: string): Player {
    const found = state().players.get(playerId);
    if (!found) throw new HttpError(404, 'No such player', 'player_not_found');
    return found;
  }

  function checkToken(token: string): Player {
    if (state().expired.has(token)) throw new HttpError(401, 'Your session has expired. Sign in again.', 'token_expired');
    const playerId = token === '' ? undefined : state().tokens.get(token);
    const found = playerId === undefined ? undefined : state().players.get(playerId);
    if (!found) throw new HttpError(401, 'Sign in to continue.', 'invalid_token');
    const refusal = standingRefusal(found.standing);
    if (refusal) throw refusal;
    return found;
  }

  return {
    createPlayer(init = {}) {
      const created: Player = {
        playerId: init.playerId ?? randomUUID(),
        nickname: init.nickname ?? 'Player',
        standing: { kind: 'good' },
      };
      state().players.set(created.playerId, created);
      return created;
    },
    findPlayer: (playerId) => state().players.get(playerId),
    issueToken(playerId) {
      player(playerId);
      const token = randomBytes(24).toString('base64url');
      state().tokens.set(token, playerId);
      return token;
    },
    setStanding(playerId, standing) {
      player(playerId).standing = standing;
    },
    expireTokens(playerId) {
      for (const [token, owner] of state().tokens) {
        if (owner !== playerId) continue;
        state().tokens.delete(token);
        state().expired.set(token, owner);
      }
    },
    tokenHolder(ctx) {
      const token = bearerToken(ctx);
      if (!token) return null;
      return state().tokens.get(token) ?? state().expired.get(token) ?? null;
    },
    requireToken(ctx) {
      const token = bearerToken(ctx);
      if (token === null) throw new HttpError(401, 'Sign in to continue.', 'not_authenticated');
      return checkToken(token);
    },
    optionalToken(ctx) {
      const token = bearerToken(ctx);
      return token === null ? null : checkToken(token);
    },
  };
}

const auths = new WeakMap<MemoryStore, Auth>();

/** The token registry of one backend; every resource of that backend shares it. */
export function authFor(store: MemoryStore): Auth {
  let auth = auths.get(store);
  if (!auth) {
    auth = createAuth(store);
    auths.set(store, auth);
  }
  return auth;
}

function record(value: unknown): Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new HttpError(400, 'body must be a JSON object', 'invalid_control');
  }
  return value as Record<string, unknown>;
}

function optionalText(body: Record<string, unknown>, field: string): string | undefined {
  const value = body[field];
  if (value === undefined) return undefined;
  if (typeof value !== 'string' || value === '') throw new HttpError(400, `${field} must be a text`, 'invalid_control');
  return value;
}

function parseStanding(body: Record<string, unknown>): PlayerStanding {
  const supportEmail = optionalText(body, 'supportEmail');
  const email = supportEmail === undefined ? {} : { supportEmail };
  switch (body.kind) {
    case 'good':
      return { kind: 'good' };
    case 'gone':
      return { kind: 'gone', ...email };
    case 'suspended':
      // The ban is sent as given: tests check what the client makes of malformed ones.
      return { kind: 'suspended', ban: record(body.ban), ...email };
    default:
      throw new HttpError(400, 'kind must be good, gone or suspended', 'invalid_control');
  }
}

/**
 * Test-driver routes: POST /__control/players {playerId?, nickname?} answers
 * {playerId, nickname, token}; PUT /__control/players/:playerId/standing
 * {kind, ban?, supportEmail?} makes every later call with that player's tokens refused;
 * POST /__control/players/:playerId/expire-tokens ages that player's tokens past their life.
 */
export function registerAuthControl(control: Router, store: MemoryStore): void {
  const auth = authFor(store);
  control
    .add('POST', `${CONTROL_PREFIX}/players`, ({ body }) => {
      const init = body === null ? {} : record(body);
      const playerId = optionalText(init, 'playerId');
      const nickname = optionalText(init, 'nickname');
      const created = auth.createPlayer({
        ...(playerId === undefined ? {} : { playerId }),
        ...(nickname === undefined ? {} : { nickname }),
      });
      return { status: 200, body: { ...created, token: auth.issueToken(created.playerId) } };
    })
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/standing`, ({ body, params }) => {
      auth.setStanding(params.playerId ?? '', parseStanding(record(body)));
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/players/:playerId/expire-tokens`, ({ params }) => {
      auth.expireTokens(params.playerId ?? '');
      return { status: 200, body: { ok: true } };
    });
}
