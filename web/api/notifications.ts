import { withQuery } from './query.ts';
import { request } from './request.ts';
import { always, count, key, list, maybe, or, reader, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';

export interface NotificationCounts {
  unread: number;
  unreadRealLife: number;
}

export const NO_COUNTS: NotificationCounts = { unread: 0, unreadRealLife: 0 };

// An in-app notification's ids may come as numbers: they are ids all the same.
const id = reader(text.declared, (value) => (typeof value === 'number' && Number.isFinite(value) ? String(value) : text(value)));

/** Routing data of a notification (none of it when it sent none); the routers pick what they need. */
export const readNotificationData = always(
  shape({
    targetKind: maybe(text),
    targetId: maybe(id),
    mode: maybe(text),
    orvantanceId: maybe(id),
    introductionId: maybe(id),
    connectionId: maybe(id),
    circleId: maybe(id),
  }),
);

export type NotificationData = Read<typeof readNotificationData>;

export const readNotification = shape({
  id: key(text),
  kind: or(text, ''),
  /** `realLife` marks the real-life group. */
  category: or(text, ''),
  title: or(text, ''),
  body: text,
  data: readNotificationData,
  /** ISO text with its zone, ready for `new Date`. */
  createdUtc: or(instant, ''),
  readUtc: instant,
});

export type AppNotification = Read<typeof readNotification>;

export const readCounts = always(shape({ unread: or(count, 0), unreadRealLife: or(count, 0) }));

export const readNotificationPage = always(
  shape({ items: list(readNotification), nextCursor: text, unread: or(count, 0), unreadRealLife: or(count, 0) }),
);

export interface NotificationPage extends NotificationCounts {
  items: AppNotification[];
  nextCursor: string | null;
}

export interface NotificationQuery {
  locale: string;
  after?: string | null;
  limit?: number;
  unreadOnly?: boolean;
  kinds?: readonly string[];
}

export async function fetchNotifications(token: string | null, query: NotificationQuery): Promise<NotificationPage> {
  const { locale, after, limit, unreadOnly, kinds } = query;
  const path = withQuery('/api/mobile/notifications', {
    locale,
    after: after ?? undefined,
    limit,
    unread: unreadOnly ? 'true' : undefined,
    kinds: kinds && kinds.length > 0 ? kinds.join(',') : undefined,
  });
  return readNotificationPage(await request(path, { token }));
}

export async function fetchNotificationCounts(token: string | null): Promise<NotificationCounts> {
  return readCounts(await request('/api/mobile/notifications/counts', { token }));
}

/** Marks the given notifications read, or all of them when no ids are given; answers the new counts. */
export async function markNotificationsRead(token: string | null, ids?: readonly string[]): Promise<NotificationCounts> {
  const body = ids && ids.length > 0 ? { ids: [...ids] } : { all: true };
  return readCounts(await request('/api/mobile/notifications/read', { method: 'POST', token, body }));
}
