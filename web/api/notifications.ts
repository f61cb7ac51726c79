import { withQuery } from './query.ts';
import { request, utcInstant, utcInstantOrNull } from './request.ts';
import { fieldsOf, type Fields } from './answer.ts';

export interface NotificationCounts {
  unread: number;
  unreadRealLife: number;
}

export const NO_COUNTS: NotificationCounts = { unread: 0, unreadRealLife: 0 };

/**
 * Routing data of a notification, as the backend sent it (an empty object when it sent
 * none): `targetKind`, `targetId`, `mode`, `orvantanceId`, `introductionId`, `connectionId`,
 * `circleId` as present. The routers check each value's type themselves.
 */
export type NotificationData = Record<string, unknown>;

export interface AppNotification {
  id: string;
  kind: string;
  /** `realLife` marks the real-life group. */
  category: string;
  title: string;
  body: string | null;
  data: NotificationData;
  /** ISO text with its zone, ready for `new Date`. */
  createdUtc: string;
  readUtc: string | null;
}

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



function countOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

export function normaliseCounts(answer: unknown): NotificationCounts {
  const record = fieldsOf(answer);
  return { unread: countOf(record.unread), unreadRealLife: countOf(record.unreadRealLife) };
}

export function normaliseNotification(raw: unknown): AppNotification {
  const record = fieldsOf(raw);
  const body = typeof record.body === 'string' && record.body !== '' ? record.body : null;
  const created = textOr(record.createdUtc, '');
  return {
    id: textOr(record.id, ''),
    kind: textOr(record.kind, ''),
    category: textOr(record.category, ''),
    title: textOr(record.title, ''),
    body,
    data: fieldsOf(record.data),
    createdUtc: created === '' ? '' : utcInstant(created),
    readUtc: utcInstantOrNull(typeof record.readUtc === 'string' ? record.readUtc : null),
  };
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
  const answer = fieldsOf(await request(path, { token }));
  // A notification is opened, marked and listed by its id: one without is no notification, and
  // one listed twice is shown once.
  const seen = new Set<string>();
  const items = (Array.isArray(answer.items) ? answer.items.map(normaliseNotification) : []).filter((item) => {
    if (item.id === '' || seen.has(item.id)) return false;
    seen.add(item.id);
    return true;
  });
  const nextCursor = typeof answer.nextCursor === 'string' && answer.nextCursor !== '' ? answer.nextCursor : null;
  return { items, nextCursor, ...normaliseCounts(answer) };
}

export async function fetchNotificationCounts(token: string | null): Promise<NotificationCounts> {
  return normaliseCounts(await request('/api/mobile/notifications/counts', { token }));
}

/** Marks the given notifications read, or all of them when no ids are given; answers the new counts. */
export async function markNotificationsRead(token: string | null, ids?: readonly string[]): Promise<NotificationCounts> {
  const body = ids && ids.length > 0 ? { ids: [...ids] } : { all: true };
  return normaliseCounts(await request('/api/mobile/notifications/read', { method: 'POST', token, body }));
}
