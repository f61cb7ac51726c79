import type { Connection, ConnectionTag, TrustSummary } from '../api/connections.ts';
import type { Encounter } from '../api/encounters.ts';
import { formatDate } from '../api/time.ts';
import { dotted, inSentence, type TranslationParams } from '../i18n/index.ts';

export type Translate = (key: string, params?: TranslationParams) => string;

export type Bucket = 'waiting' | 'sent' | 'connected' | 'blocked';

/** Shown in this order, each only when it has records. */
export const BUCKETS: readonly Bucket[] = ['waiting', 'sent', 'connected', 'blocked'];

/** Where a record is listed; null for one that is not shown (a block by the other side). */
export function bucketOf(c: Pick<Connection, 'status' | 'initiatedByMe' | 'blockedByMe'>): Bucket | null {
  if (c.status === 'Pending') return c.initiatedByMe ? 'sent' : 'waiting';
  if (c.status === 'Accepted') return 'connected';
  if (c.status === 'Blocked' && c.blockedByMe) return 'blocked';
  return null;
}

export interface Section {
  bucket: Bucket;
  items: Connection[];
}

/** The sections of the tab, keeping the store's order inside each. */
export function sectionsOf(items: readonly Connection[]): Section[] {
  const by = new Map<Bucket, Connection[]>();
  for (const c of items) {
    const bucket = bucketOf(c);
    if (bucket === null) continue;
    const list = by.get(bucket) ?? [];
    list.push(c);
    by.set(bucket, list);
  }
  return BUCKETS.flatMap((bucket) => {
    const list = by.get(bucket);
    return list ? [{ bucket, items: list }] : [];
  });
}

export function displayName(c: Pick<Connection, 'other'> | null | undefined, t: Translate): string {
  const nickname = c?.other?.nickname;
  return nickname ? nickname : t('app.connections.unknownMember');
}

/** The status line of the detail; the row caption of the tab is the same words by bucket. */
export function statusLine(c: Connection, t: Translate, locale: string): string {
  // Without a date that reads, the line is the name of the record's section.
  if (c.status === 'Accepted') {
    const date = formatDate(c.updatedUtc, locale, 'shortDate');
    return date !== '' ? t('app.connections.connectedSince', { date }) : t('app.connections.connected');
  }
  if (c.status === 'Pending') {
    const date = formatDate(c.createdUtc, locale, 'shortDate');
    if (date === '') return c.initiatedByMe ? t('app.connections.sent') : t('app.connections.waiting');
    return c.initiatedByMe ? t('app.connections.sentOn', { date }) : t('app.connections.askedOn', { date });
  }
  // A block by the other side is theirs to know; this member is not told "blocked by you".
  if (c.status === 'Blocked' && c.blockedByMe) return t('app.connections.blockedByYou');
  return '';
}

function metLine(count: number, t: Translate): string {
  return count === 1 ? t('app.connections.metOnce') : t('app.connections.metMany', { count });
}

/** The meetings part of a row: meetings to confirm first, else the real-life count. */
export function rowMeetings(c: Pick<Connection, 'encounters'>, t: Translate): string | null {
  const pending = c.encounters?.pendingForMe ?? 0;
  if (pending > 0) return pending === 1 ? t('app.connections.toConfirmOne') : t('app.connections.toConfirmMany', { count: pending });
  const met = c.encounters?.confirmedRealWorld ?? 0;
  return met > 0 ? metLine(met, t) : null;
}

export function sharedCircleNames(c: Pick<Connection, 'sharedCircles'>): string | null {
  const names = (c.sharedCircles ?? []).map((circle) => circle.name).filter((name) => name !== '');
  return names.length > 0 ? names.join(' · ') : null;
}

/** The trust line of the detail, or null when there is nothing to say. */
export function trustLine(trust: TrustSummary | null | undefined, t: Translate): string | null {
  if (!trust) return null;
  const parts: string[] = [];
  if (trust.confirmedRealWorld > 0) {
    let met = metLine(trust.confirmedRealWorld, t);
    if (trust.circles > 0) met += ` ${trust.circles === 1 ? t('app.connections.inOneCircle') : t('app.connections.acrossCircles', { count: trust.circles })}`;
    parts.push(met);
  }
  if (trust.confirmedVirtual > 0) {
    parts.push(trust.confirmedVirtual === 1 ? t('app.connections.onceVirtually') : t('app.connections.timesVirtually', { count: trust.confirmedVirtual }));
  }
  if (trust.pendingForThem > 0) parts.push(t('app.connections.oneWaiting'));
  return parts.length > 0 ? parts.join(' · ') : null;
}

/** An encounter this member still has to answer. */
export function isPromptFor(e: Encounter): boolean {
  return e.status === 'Pending' && !e.myConfirmedUtc;
}

export function promptCaption(e: Encounter, t: Translate, locale: string): string {
  const date = formatDate(e.occurredUtc, locale, 'shortDate');
  const by = formatDate(e.expiresAt, locale, 'monthDay');
  const on = date === '' ? (e.circleName ? inSentence(e.circleName) : '') : e.circleName ? t('app.encounters.onAt', { date, circle: e.circleName }) : t('app.encounters.on', { date });
  return dotted([on, by !== '' ? t('app.encounters.answerBy', { date: by }) : '']);
}

/** Whole minutes together, never less than one. */
export function togetherMinutes(seconds: number): number {
  return Math.max(1, Math.round(seconds / 60));
}

export function encounterTitle(e: Encounter, t: Translate): string {
  const kind = e.type === 'RealWorld' ? t('app.encounters.inRealLife') : t('app.encounters.virtually');
  return e.circleName ? `${kind} · ${inSentence(e.circleName)}` : kind;
}

function statusWord(e: Encounter, t: Translate): string {
  if (e.status === 'Confirmed') return t('app.encounters.confirmedByBoth');
  if (e.status === 'Pending') return e.myConfirmedUtc ? t('app.encounters.waitingForThem') : t('app.encounters.waitingForYou');
  if (e.status === 'Expired') return t('app.encounters.expired');
  return t('app.encounters.rejected');
}

export function encounterCaption(e: Encounter, t: Translate, locale: string): string {
  const parts = [formatDate(e.occurredUtc, locale, 'shortDate'), statusWord(e, t)];
  if (typeof e.togetherSeconds === 'number' && Number.isFinite(e.togetherSeconds)) {
    parts.push(t('app.encounters.metFor', { minutes: togetherMinutes(e.togetherSeconds) }));
  }
  if (e.place) parts.push(e.place.precision === 'Precise' ? t('app.encounters.placeExact') : t('app.encounters.placeArea'));
  return dotted(parts);
}

export interface HistoryEvent {
  id: string;
  /** The earliest tagging time of the event. */
  at: string;
  theirs: string;
  yours: string;
}

/**
 * The identity history, newest first: one event per `connectionEventId`, this player's tag
 * being "yours". A side without a tag, without an identity or without any known name reads
 * as a deleted identity.
 */
export function historyEvents(
  tags: readonly ConnectionTag[],
  myPlayerId: string | null,
  ownIdentities: ReadonlyArray<{ id: string; name: string }>,
  t: Translate,
): HistoryEvent[] {
  const events = new Map<string, ConnectionTag[]>();
  for (const tag of tags) {
    const list = events.get(tag.connectionEventId) ?? [];
    list.push(tag);
    events.set(tag.connectionEventId, list);
  }
  const nameOf = (tag: ConnectionTag | undefined, mine: boolean): string => {
    const deleted = t(mine ? 'app.connections.deletedYours' : 'app.connections.deletedTheirs');
    if (!tag || !tag.identityId) return deleted;
    if (tag.identityName) return tag.identityName;
    const own = ownIdentities.find((identity) => identity.id === tag.identityId);
    return own?.name ? own.name : deleted;
  };
  const list = [...events].map(([id, group]) => {
    const at = group.map((tag) => tag.taggedAt).sort((a, b) => Date.parse(a) - Date.parse(b))[0] ?? '';
    const yours = group.find((tag) => tag.playerId === myPlayerId);
    const theirs = group.find((tag) => tag.playerId !== myPlayerId);
    return { id, at, yours: nameOf(yours, true), theirs: nameOf(theirs, false) };
  });
  return list.sort((a, b) => (Date.parse(b.at) || 0) - (Date.parse(a.at) || 0));
}

/** What the member quotes to support: the report id's first eight characters in upper case. */
export function reportReference(id: string): string {
  return id.slice(0, 8).toUpperCase();
}
