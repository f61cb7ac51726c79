import { pageOf, withQuery } from './query.ts';
import { request, utcInstantOrNull } from './request.ts';
import { countOf, fieldsOf, textOf } from './answer.ts';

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



export function normaliseCounts(answer: unknown): NotificationCounts {
  const record = fieldsOf(answer);
  return { unread: countOf(record.unread) ?? 0, unreadRealLife: countOf(record.unreadRealLife) ?? 0 };
}

export function normaliseNotification(raw: unknown): AppNotification {
  const record = fieldsOf(raw);
  return {
    id: textOf(record, 'id') ?? '',
    kind: textOf(record, 'kind') ?? '',
    category: textOf(record, 'category') ?? '',
    title: textOf(record, 'title') ?? '',
    body: textOf(record, 'body'),
    data: fieldsOf(record.data),
    createdUtc: utcInstantOrNull(textOf(record, 'createdUtc')) ?? '',
    readUtc: utcInstantOrNull(textOf(record, 'readUtc')),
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
  const answer = await request(path, { token });
  return { ...pageOf(answer, normaliseNotification), ...normaliseCounts(answer) };
}

export async function fetchNotificationCounts(token: string | null): Promise<NotificationCounts> {
  return normaliseCounts(await request('/api/mobile/notifications/counts', { token }));
}

/** Marks the given notifications read, or all of them when no ids are given; answers the new counts. */
export async function markNotificationsRead(token: string | null, ids?: readonly string[]): Promise<NotificationCounts> {
  const body = ids && ids.length > 0 ? { ids: [...ids] } : { all: true };
  return normaliseCounts(await request('/api/mobile/notifications/read', { method: 'POST', token, body }));
}
