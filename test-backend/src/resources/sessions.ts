import { randomUUID } from 'node:crypto';
import { authFor } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { jsonBody, numberField, requiredText, utcNow } from './fields.ts';
import type { Resource } from './resource.ts';

const BOND_DEFAULT = 1;
const BOND_MAX = 1.5;

interface AppSession {
  id: string;
  playerId: string;
  startedUtc: string;
  lastSeenUtc: string | null;
  endedUtc: string | null;
  heartbeats: number;
}

interface SessionState {
  sessions: Map<string, AppSession>;
  /** The backend's bond per player; absent is the default. */
  bonds: Map<string, number>;
}

export interface AppSessions {
  /** Opens a session for the player, as registration does for its first one. */
  open(playerId: string): AppSession;
}

const registries = new WeakMap<MemoryStore, { state: () => SessionState; sessions: AppSessions }>();

function registryFor(store: MemoryStore) {
  let registry = registries.get(store);
  if (!registry) {
    const state = store.slice<SessionState>('sessions', () => ({ sessions: new Map(), bonds: new Map() }));
    const sessions: AppSessions = {
      open(playerId) {
        const session: AppSession = {
          id: randomUUID(),
          playerId,
          startedUtc: utcNow(),
          lastSeenUtc: null,
          endedUtc: null,
          heartbeats: 0,
        };
        state().sessions.set(session.id, session);
        return session;
      },
    };
    registry = { state, sessions };
    registries.set(store, registry);
  }
  return registry;
}

/** The app-session registry of one backend, shared with registration. */
export function appSessionsFor(store: MemoryStore): AppSessions {
  return registryFor(store).sessions;
}

function publicRecord(session: AppSession, bond: number) {
  const { id, startedUtc, lastSeenUtc, endedUtc } = session;
  return { id, bond, startedUtc, lastSeenUtc, endedUtc };
}

/**
 * App sessions: open, heartbeat, bond report, close, detail and journey. Test drivers end a
 * session with POST /__control/sessions/:id/end (its next heartbeat answers `session_ended`)
 * and set a player's bond with PUT /__control/players/:id/bond {bond}.
 */
export const sessions: Resource = (router, store, control) => {
  const auth = authFor(store);
  const { state, sessions: registry } = registryFor(store);
  const bondOf = (playerId: string) => state().bonds.get(playerId) ?? BOND_DEFAULT;

  function ownSession(playerId: string, id: string): AppSession {
    const session = state().sessions.get(id);
    // Another member's session is answered like a missing one: ids are not to be probed.
    if (!session || session.playerId !== playerId) throw new HttpError(404, 'No such session.', 'session_not_found');
    return session;
  }

  router
    .add('POST', '/api/mobile/sessions/open', (ctx) => {
      const player = auth.requireToken(ctx);
      jsonBody(ctx);
      return { status: 200, body: publicRecord(registry.open(player.playerId), bondOf(player.playerId)) };
    })
    .add('POST', '/api/mobile/sessions/heartbeat', (ctx) => {
      const player = auth.requireToken(ctx);
      const session = state().sessions.get(requiredText(jsonBody(ctx), 'sessionId'));
      if (!session || session.playerId !== player.playerId || session.endedUtc !== null) {
        throw new HttpError(409, 'This session has ended.', 'session_ended');
      }
      session.lastSeenUtc = utcNow();
      session.heartbeats += 1;
      return { status: 200, body: { ok: true } };
    })
    .add('POST', '/api/mobile/sessions/bond', (ctx) => {
      const player = auth.requireToken(ctx);
      const value = numberField(jsonBody(ctx), 'value');
      if (value === undefined) throw new HttpError(400, 'value is required.', 'missing_field');
      const bond = Math.min(BOND_MAX, Math.max(0, value));
      state().bonds.set(player.playerId, bond);
      return { status: 200, body: { bond } };
    })
    .add('POST', '/api/mobile/sessions/close', (ctx) => {
      const player = auth.requireToken(ctx);
      const session = ownSession(player.playerId, requiredText(jsonBody(ctx), 'sessionId'));
      session.endedUtc ??= utcNow();
      return { status: 200, body: publicRecord(session, bondOf(player.playerId)) };
    })
    .add('GET', '/api/mobile/sessions/journey', (ctx) => {
      const player = auth.requireToken(ctx);
      const entries = [...state().sessions.values()]
        .filter((s) => s.playerId === player.playerId)
        .map((s) => ({ id: s.id, firstSeenUtc: s.startedUtc, lastSeenUtc: s.lastSeenUtc ?? s.startedUtc }));
      return { status: 200, body: entries };
    })
    .add('GET', '/api/mobile/sessions/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: publicRecord(ownSession(player.playerId, ctx.params.id ?? ''), bondOf(player.playerId)) };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/sessions/:id/end`, ({ params }) => {
      const session = state().sessions.get(params.id ?? '');
      if (!session) throw new HttpError(404, 'No such session', 'session_not_found');
      session.endedUtc ??= utcNow();
      return { status: 200, body: { ok: true } };
    })
    .add('GET', `${CONTROL_PREFIX}/sessions`, () => ({ status: 200, body: [...state().sessions.values()] }))
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/bond`, ({ body, params }) => {
      const bond = numberField((body ?? {}) as Record<string, unknown>, 'bond');
      if (bond === undefined) throw new HttpError(400, 'bond must be a number', 'invalid_control');
      state().bonds.set(params.playerId ?? '', bond);
      return { status: 200, body: { ok: true } };
    });
};
