import type { BackendCircleType, Circle, CircleType, CircleVisibility, CombinedGroup } from '../api/circles.ts';
import { calendarDay, calendarDayText, clockText, instantOf } from '../api/time.ts';
import type { TranslationParams } from '../i18n/index.ts';

/** The types a member can give a circle, in the order the form offers them. */
export const CIRCLE_TYPES: readonly CircleType[] = ['Family', 'FriendGroup', 'Community', 'Company', 'Network', 'Event', 'Location', 'Other'];

export const CIRCLE_VISIBILITIES: readonly CircleVisibility[] = ['Public', 'InviteOnly', 'Hidden'];

export type Shelf = 'now' | 'events' | 'communities' | 'personal';

export const SHELF_ORDER: readonly Shelf[] = ['now', 'events', 'communities', 'personal'];

export type Translate = (key: string, params?: TranslationParams) => string;

// Text keys are lower camel case: the backend's names with their first letter lowered.
const keySegment = (name: string) => name.charAt(0).toLowerCase() + name.slice(1);

/** The label key of a circle type, also of a type name that arrives in a link preview. */
export function typeKey(type: BackendCircleType | string): string {
  return `app.circles.types.${keySegment(type)}`;
}

/** The text of a circle type; a type newer than this client's tables reads as the backend names it. */
export function circleTypeLabel(type: string | null, t: (key: string) => string): string {
  if (type === null || !/^[A-Za-z]+$/.test(type)) return '';
  const key = typeKey(type);
  const text = t(key);
  return text === key ? type : text;
}

export function visibilityKey(visibility: CircleVisibility | string): string {
  return `app.circles.visibility.${keySegment(visibility)}`;
}

/** The text of a circle's visibility; one this client has no text for is left unsaid. */
export function visibilityLabel(visibility: string | null, t: (key: string) => string): string {
  if (visibility === null || !/^[A-Za-z]+$/.test(visibility)) return '';
  const key = visibilityKey(visibility);
  const text = t(key);
  return text === key ? '' : text;
}

export function shelfKey(shelf: Shelf): string {
  return `app.circles.shelves.${shelf}`;
}

const COMMUNITY_TYPES = new Set(['Company', 'Community', 'ReligiousGroup', 'Network', 'Other']);

/** A timestamp that reads as an instant; one that does not counts as missing. */
function readable(instant: string | null | undefined): boolean {
  return instantOf(instant) !== null;
}

export function shelfOf(circle: Pick<Circle, 'type' | 'isActive' | 'startsAt' | 'endsAt'>): Shelf {
  switch (circle.type) {
    case 'Event':
      // Only an event with a time window can be happening now; a bare active flag is not enough.
      return circle.isActive && (readable(circle.startsAt) || readable(circle.endsAt)) ? 'now' : 'events';
    case 'Location':
      return 'events';
    default:
      return COMMUNITY_TYPES.has(circle.type) ? 'communities' : 'personal';
  }
}

/** Types whose circles have a street address. */
export function hasAddress(type: BackendCircleType | string): boolean {
  return type === 'Event' || type === 'Location';
}

/**
 * Whether the member is in the circle: the backend names a role. Absent, null or empty is no
 * membership, for the list and for every screen alike.
 */
export function isMember(circle: Pick<Circle, 'myRole'> | null | undefined): boolean {
  const role: unknown = circle?.myRole;
  return typeof role === 'string' && role !== '';
}

export function canManage(circle: Pick<Circle, 'canManage' | 'myRole'> | null | undefined): boolean {
  if (!circle) return false;
  return circle.canManage === true || circle.myRole === 'Organizer' || circle.myRole === 'Owner';
}

// A clique is a friends circle in all but name.
function countsAs(groupType: string, circleType: string): boolean {
  return circleType === groupType || (groupType === 'FriendGroup' && circleType === 'Clique');
}

/** "3 circles · 12 people", and "around <anchor>" once the member owns several of the kind. */
export function combinedCaption(
  group: Pick<CombinedGroup, 'type' | 'anchor' | 'circleCount' | 'memberCount'>,
  myCircles: readonly Pick<Circle, 'type' | 'myRole'>[],
  t: Translate,
): string {
  const parts = [
    t('app.circles.combined.circles', { count: group.circleCount }),
    group.memberCount === 1 ? t('app.circles.combined.onePerson') : t('app.circles.combined.people', { count: group.memberCount }),
  ];
  const owned = myCircles.filter((c) => c.myRole === 'Owner' && countsAs(group.type, c.type)).length;
  if (group.anchor && group.anchor.name !== '' && owned > 1) parts.push(t('app.circles.combined.around', { name: group.anchor.name }));
  return parts.join(' · ');
}

/** A typed date: `utc` is null for an empty text. */
export type LocalDate = { valid: true; utc: string | null } | { valid: false };

const LOCAL_DATE = /^(\d{4}-\d{2}-\d{2})(?:[ T](\d{2}):(\d{2}))?$/;

/**
 * Reads `YYYY-MM-DD` with an optional ` HH:mm` (or `THH:mm`) as a time of the device's zone.
 * A day, hour or minute outside its range is refused rather than carried over: the platform
 * would silently turn "25:99" into the next day's 02:39.
 */
export function parseLocalDate(text: string): LocalDate {
  const trimmed = text.trim();
  if (trimmed === '') return { valid: true, utc: null };
  const match = LOCAL_DATE.exec(trimmed);
  if (!match) return { valid: false };
  const date = calendarDay(match[1]);
  const [hour, minute] = [Number(match[2] ?? 0), Number(match[3] ?? 0)];
  if (date === null || hour > 23 || minute > 59) return { valid: false };
  date.setHours(hour, minute, 0, 0);
  return { valid: true, utc: date.toISOString() };
}

/** The instant as `YYYY-MM-DD HH:mm` in the device's zone; empty for none. */
export function formatLocalDate(timestamp: string | null | undefined): string {
  const date = instantOf(timestamp);
  return date === null ? '' : `${calendarDayText(date)} ${clockText(date)}`;
}
