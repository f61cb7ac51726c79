import { always, maybe, shape, text, type Read } from '../api/answer.ts';
import { readNotificationData, type AppNotification } from '../api/notifications.ts';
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

const idOf = (value: string | null | undefined): string | null => (value ? usable(value) : null);

/**
 * A push message's data. It passes through outside services: only texts are taken as ids
 * (in-app data is the backend's own JSON, where an id may come as a number). The channel id
 * comes nested, or flat where there is no nested record.
 */
export const readPushData = always(
  shape({
    kind: text,
    targetKind: text,
    targetId: text,
    mode: text,
    orvantanceId: text,
    introductionId: text,
    connectionId: text,
    circleId: text,
    stream: maybe(shape({ channel_id: text })),
    channel_id: text,
  }),
);

type PushData = Read<typeof readPushData>;

function talkHref(kind: string, id: string, mode: string | null | undefined): string {
  return withQuery('/talk/conversation', {
    kind,
    id,
    mode: mode === 'Voice' || mode === 'Video' ? mode : 'Text',
  });
}

/** The connection screen of an id, or null when the value is no usable id. */
export function connectionHref(id: string | null | undefined): string | null {
  const usableId = idOf(id);
  return usableId ? at('/connection', usableId) : null;
}

/** The screen an in-app notification opens, the first matching rule winning; null for none. */
export function notificationHref(notification: Pick<AppNotification, 'kind'> & { data: unknown }): string | null {
  const { kind } = notification;
  // Read again here: a caller may hand over data that no reader has seen.
  const data = readNotificationData(notification.data);
  const targetId = idOf(data.targetId);
  if (data.targetKind === 'Meet' && targetId) return at('/meet', targetId);
  const orvantanceId = idOf(data.orvantanceId);
  if (orvantanceId && ORVANTANCE_KINDS.has(kind)) return at('/orvantance/open', orvantanceId);
  const introductionId = idOf(data.introductionId);
  if (introductionId) return at('/introduction', introductionId);
  if (data.targetKind !== undefined && TALK_TARGETS.has(data.targetKind) && targetId) {
    return talkHref(data.targetKind, targetId, data.mode);
  }
  const connection = connectionHref(data.connectionId);
  if (connection) return connection;
  const circleId = idOf(data.circleId);
  if (circleId) return at('/circle', circleId);
  if (kind === 'NearbyAlert') return '/nearby';
  if (kind === 'OrvantatedLocally') return '/orvantate';
  return null;
}

function channelHref(data: PushData): string | null {
  const channelId = (data.stream ?? data).channel_id;
  if (channelId === null) return null;
  for (const [prefix, kind] of CHANNEL_PREFIXES) {
    if (!channelId.startsWith(prefix)) continue;
    const id = idOf(channelId.slice(prefix.length));
    return id ? talkHref(kind, id, 'Text') : null;
  }
  return null;
}

/** The screen a push message's data opens, the first matching rule winning; null for none. */
export function pushHref(payload: unknown): string | null {
  const data = readPushData(payload);
  const { kind } = data;
  if (kind === 'NearbyAlert' || kind === 'OrvantatedLocally') return '/notifications';
  const orvantanceId = idOf(data.orvantanceId);
  if (kind !== null && ORVANTANCE_KINDS.has(kind) && orvantanceId) return at('/orvantance/open', orvantanceId);
  const introductionId = idOf(data.introductionId);
  if (introductionId) return at('/introduction', introductionId);
  const targetId = idOf(data.targetId);
  if (data.targetKind !== null && TALK_TARGETS.has(data.targetKind) && targetId) {
    return talkHref(data.targetKind, targetId, data.mode);
  }
  const channel = channelHref(data);
  if (channel) return channel;
  const connectionId = idOf(data.connectionId);
  if (connectionId) return at('/connection', connectionId);
  const circleId = idOf(data.circleId);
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
