import { randomUUID } from 'node:crypto';
import { authFor } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { pageBy } from './paging.ts';
import type { Resource } from './resource.ts';

const REAL_LIFE = 'realLife';

// Kinds the backend files under the real-life category when a test names none.
const REAL_LIFE_KINDS = new Set([
  'NearbyAlert',
  'CircleNearby',
  'EncounterConfirm',
  'MeetRequested',
  'MeetAccepted',
  'MeetDeclined',
  'MeetEnded',
  'OrvantatedLocally',
]);

interface StoredNotification {
  id: string;
  playerId: string;
  kind: string;
  category: string;
  title: string;
  body: string | null;
  data: Fields;
  createdUtc: string;
  readUtc: string | null;
}

interface Counts {
  unread: number;
  unreadRealLife: number;
}

interface NotificationState {
  /** Newest first, every player's together. */
  items: StoredNotification[];
  /** Counts a test has fixed for a player, answered in place of the real ones until cleared. */
  fixedCounts: Map<string, Counts>;
}

function publicRecord(n: StoredNotification) {
  const { id, kind, category, title, body, data, createdUtc, readUtc } = n;
  return { id, kind, category, title, body, data, createdUtc, readUtc };
}

function wholeCount(body: Fields, field: string): number {
  const value = numberField(body, field) ?? 0;
  if (!Number.isInteger(value) || value < 0) throw new HttpError(400, `${field} must be a whole number`, 'invalid_control');
  return value;
}

function controlRecords(body: unknown): Fields[] {
  const list = Array.isArray(body) ? body : [body];
  return list.map((entry) => {
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) {
      throw new HttpError(400, 'each notification must be a JSON object', 'invalid_control');
    }
    return entry as Fields;
  });
}

/**
 * The in-app notifications of each player: the list (paged by `after` with the id of the last
 * item seen, filtered by `kinds` and `unread`), the counts and marking read. Test drivers add
 * notifications with POST /__control/players/:id/notifications (one record or a list of
 * {kind, title, body?, category?, data?, createdUtc?, read?}, newest last) and fix the counts
 * answered with PUT /__control/players/:id/notification-counts {unread, unreadRealLife}
 * (DELETE goes back to counting), which can be switched between two polls.
 */
export const notifications: Resource = (router, store, control) => {
  const auth = authFor(store);
  const state = store.slice<NotificationState>('notifications', () => ({ items: [], fixedCounts: new Map() }), { notKept: ['fixedCounts'] });

  const ownItems = (playerId: string) => state().items.filter((n) => n.playerId === playerId);

  function countsOf(playerId: string): Counts {
    const fixed = state().fixedCounts.get(playerId);
    if (fixed) return { ...fixed };
    const unread = ownItems(playerId).filter((n) => n.readUtc === null);
    return { unread: unread.length, unreadRealLife: unread.filter((n) => n.category === REAL_LIFE).length };
  }

  router
    .add('GET', '/api/mobile/notifications', (ctx) => {
      const player = auth.requireToken(ctx);
      const { query } = ctx;
      const kinds = (query.get('kinds') ?? '')
        .split(',')
        .map((kind) => kind.trim())
        .filter((kind) => kind !== '');
      let list = ownItems(player.playerId);
      if (kinds.length > 0) list = list.filter((n) => kinds.includes(n.kind));
      if (query.get('unread') === 'true') list = list.filter((n) => n.readUtc === null);
      const { items, nextCursor } = pageBy(ctx, list);
      return { status: 200, body: { items: items.map(publicRecord), nextCursor, ...countsOf(player.playerId) } };
    })
    .add('GET', '/api/mobile/notifications/counts', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: countsOf(player.playerId) };
    })
    .add('POST', '/api/mobile/notifications/read', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const all = booleanField(body, 'all') === true;
      const { ids } = body;
      if (!all && (!Array.isArray(ids) || ids.length === 0 || ids.some((id) => typeof id !== 'string'))) {
        throw new HttpError(400, 'Send ids or all.', 'missing_field');
      }
      const wanted = all ? null : new Set(ids as string[]);
      const now = utcNow();
      // Another player's ids are skipped like unknown ones: they are not to be probed.
      for (const n of ownItems(player.playerId)) {
        if (n.readUtc === null && (wanted === null || wanted.has(n.id))) n.readUtc = now;
      }
      return { status: 200, body: countsOf(player.playerId) };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/players/:playerId/notifications`, ({ body, params }) => {
      const playerId = params.playerId ?? '';
      if (!auth.findPlayer(playerId)) throw new HttpError(404, 'No such player', 'player_not_found');
      const created = controlRecords(body).map((fields): StoredNotification => {
        const kind = requiredText(fields, 'kind');
        const data = fields.data ?? {};
        if (typeof data !== 'object' || data === null || Array.isArray(data)) {
          throw new HttpError(400, 'data must be a JSON object', 'invalid_control');
        }
        const createdUtc = textField(fields, 'createdUtc') ?? utcNow();
        return {
          id: textField(fields, 'id') ?? randomUUID(),
          playerId,
          kind,
          category: textField(fields, 'category') ?? (REAL_LIFE_KINDS.has(kind) ? REAL_LIFE : 'general'),
          title: textField(fields, 'title') ?? kind,
          body: textField(fields, 'body') ?? null,
          data: data as Fields,
          createdUtc,
          readUtc: booleanField(fields, 'read') === true ? createdUtc : null,
        };
      });
      // The list answers newest first; a batch is given oldest first, as it happened.
      state().items.unshift(...[...created].reverse());
      return { status: 200, body: created.map(publicRecord) };
    })
    .add('GET', `${CONTROL_PREFIX}/players/:playerId/notifications`, ({ params }) => ({
      status: 200,
      body: ownItems(params.playerId ?? '').map(publicRecord),
    }))
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/notification-counts`, ({ body, params }) => {
      const fields = (body ?? {}) as Fields;
      state().fixedCounts.set(params.playerId ?? '', {
        unread: wholeCount(fields, 'unread'),
        unreadRealLife: wholeCount(fields, 'unreadRealLife'),
      });
      return { status: 200, body: { ok: true } };
    })
    .add('DELETE', `${CONTROL_PREFIX}/players/:playerId/notification-counts`, ({ params }) => {
      state().fixedCounts.delete(params.playerId ?? '');
      return { status: 200, body: { ok: true } };
    });
};
