import { fieldsOf, type Fields } from '../api/answer.ts';
import type { AppNotification } from '../api/notifications.ts';
import { withQuery } from '../api/query.ts';
import { apiPath } from '../api/request.ts';

export type NotificationGroup = 'connections' | 'realLife' | 'orvantance' | 'talk';

/** The filter groups of the notifications screen; other kinds show only under `all`. */
export const NOTIFICATION_KIND_GROUPS: Readonly<Record<NotificationGroup, readonly string[]>> = {
  connections: [
    'ConnectionRequest',
    'ConnectionAccepted',
    'CircleAdded',
    'IdentityVerified',
    'IntroductionSuggested',
    'IntroductionAccepted',
  ],
  realLife: [
    'NearbyAlert',
    'CircleNearby',
    'EncounterConfirm',
    'MeetRequested',
    'MeetAccepted',
    'MeetDeclined',
    'MeetEnded',
    'OrvantatedLocally',
  ],
  orvantance: ['OrvantanceFound', 'OrvantanceConnected', 'OrvantanceRevealed', 'ContactsFound'],
  talk: [
    'TalkChatDirect',
    'TalkChatCircle',
    'TalkVoiceDirect',
    'TalkVoiceCircle',
    'TalkVideoDirect',
    'TalkVideoCircle',
    'TalkSessionDirect',
    'TalkSessionCircle',
  ],
};

export const ORVANTANCE_KINDS: ReadonlySet<string> = new Set(['OrvantanceFound', 'OrvantanceConnected', 'OrvantanceRevealed']);

/** What the routers need of the app's router. */
export interface NotificationRouter {
  push(href: string): void;
}

type IdReader = (value: unknown) => string | null;

const TALK_TARGETS = new Set(['Connection', 'Circle', 'Introduction']);
const CHANNEL_PREFIXES: ReadonlyArray<readonly [string, string]> = [
  ['conn-', 'Connection'],
  ['circle-', 'Circle'],
  ['intro-', 'Introduction'],
];

// An id that can stand as one path segment (not empty, not a dot segment); others are absent.
function usable(id: string): string | null {
  try {
    apiPath`${id}`;
    return id;
  } catch {
    return null;
  }
}

/**
 * Ids come from the backend's or a push sender's data: spliced raw, a `/`, `?` or `..`
 * would open a different screen than the notification names, so each is one encoded segment.
 */
const at = (base: string, id: string): string => base + apiPath`/${id}`;

// In-app data is the backend's own JSON, where an id may come as a number.
const anyId: IdReader = (value) => {
  if (typeof value === 'number' && Number.isFinite(value)) return usable(String(value));
  return typeof value === 'string' ? usable(value) : null;
};

// Push data passes through outside services: only texts are taken as ids.
const textId: IdReader = (value) => (typeof value === 'string' ? usable(value) : null);

function talkHref(kind: string, id: string, mode: unknown): string {
  return withQuery('/talk/conversation', {
    kind,
    id,
    mode: mode === 'Voice' || mode === 'Video' ? mode : 'Text',
  });
}

/** The connection screen of an id, or null when the value is no usable id. */
export function connectionHref(id: unknown): string | null {
  const usableId = anyId(id);
  return usableId ? at('/connection', usableId) : null;
}

/** The screen an in-app notification opens, the first matching rule winning; null for none. */
export function notificationHref(notification: Pick<AppNotification, 'kind'> & { data: unknown }): string | null {
  const { kind } = notification;
  const data = fieldsOf(notification.data);
  const targetId = anyId(data.targetId);
  if (data.targetKind === 'Meet' && targetId) return at('/meet', targetId);
  const orvantanceId = anyId(data.orvantanceId);
  if (orvantanceId && ORVANTANCE_KINDS.has(kind)) return at('/orvantance/open', orvantanceId);
  const introductionId = anyId(data.introductionId);
  if (introductionId) return at('/introduction', introductionId);
  if (typeof data.targetKind === 'string' && TALK_TARGETS.has(data.targetKind) && targetId) {
    return talkHref(data.targetKind, targetId, data.mode);
  }
  const connection = connectionHref(data.connectionId);
  if (connection) return connection;
  const circleId = anyId(data.circleId);
  if (circleId) return at('/circle', circleId);
  if (kind === 'NearbyAlert') return '/nearby';
  if (kind === 'OrvantatedLocally') return '/orvantate';
  return null;
}

function channelHref(data: Fields): string | null {
  const source = typeof data.stream === 'object' && data.stream !== null ? fieldsOf(data.stream) : data;
  const channelId = source.channel_id;
  if (typeof channelId !== 'string') return null;
  for (const [prefix, kind] of CHANNEL_PREFIXES) {
    if (!channelId.startsWith(prefix)) continue;
    const id = textId(channelId.slice(prefix.length));
    return id ? talkHref(kind, id, 'Text') : null;
  }
  return null;
}

/** The screen a push message's data opens, the first matching rule winning; null for none. */
export function pushHref(payload: unknown): string | null {
  const data = fieldsOf(payload);
  const { kind } = data;
  if (kind === 'NearbyAlert' || kind === 'OrvantatedLocally') return '/notifications';
  const orvantanceId = textId(data.orvantanceId);
  if (typeof kind === 'string' && ORVANTANCE_KINDS.has(kind) && orvantanceId) return at('/orvantance/open', orvantanceId);
  const introductionId = textId(data.introductionId);
  if (introductionId) return at('/introduction', introductionId);
  const targetId = textId(data.targetId);
  if (typeof data.targetKind === 'string' && TALK_TARGETS.has(data.targetKind) && targetId) {
    return talkHref(data.targetKind, targetId, data.mode);
  }
  const channel = channelHref(data);
  if (channel) return channel;
  const connectionId = textId(data.connectionId);
  if (connectionId) return at('/connection', connectionId);
  const circleId = textId(data.circleId);
  if (circleId) return at('/circle', circleId);
  return null;
}

/** Opens an in-app notification's screen; one that names none leaves the current screen. */
export function openNotification(notification: Pick<AppNotification, 'kind'> & { data: unknown }, router: NotificationRouter): boolean {
  const href = notificationHref(notification);
  if (href !== null) router.push(href);
  return href !== null;
}

/** Opens the screen of a push message's data. */
export function routeFor(payload: unknown, router: NotificationRouter): boolean {
  const href = pushHref(payload);
  if (href !== null) router.push(href);
  return href !== null;
}
