import type { Circle } from '../api/circles.ts';
import { formatDate } from '../api/time.ts';
import { dotted, inSentence } from '../i18n/index.ts';
import { roleText } from './memberRules.ts';
import { circleTypeLabel, visibilityLabel, type Translate } from './circleModel.ts';

export function memberCountText(count: number, t: Translate): string {
  return count === 1 ? t('app.circles.memberOne') : t('app.circles.members', { count });
}

/** A circle card's caption: type, members, a role above member, and an event's start. */
export function circleCaption(circle: Circle, t: Translate, locale: string): string {
  const parts = [circleTypeLabel(circle.type, t), memberCountText(circle.memberCount ?? 0, t)];
  if (circle.myRole && circle.myRole !== 'Member') parts.push(roleText(circle.myRole, t));
  if (circle.type === 'Event' && circle.startsAt) parts.push(formatDate(circle.startsAt, locale, 'monthDay'));
  return dotted(parts);
}

/**
 * "Community · Invite only · 3 members"; an `Other` circle reads as its own description, which
 * its owner wrote and so keeps to itself in the line.
 */
export function circleDetailCaption(circle: Pick<Circle, 'type' | 'typeDescription' | 'visibility' | 'memberCount'>, t: Translate): string {
  const kind = circle.type === 'Other' && circle.typeDescription ? inSentence(circle.typeDescription) : circleTypeLabel(circle.type, t);
  return dotted([kind, visibilityLabel(circle.visibility, t), memberCountText(circle.memberCount ?? 0, t)]);
}

/**
 * The address on one line, or null when it has neither a first line nor a city. Each part is
 * as the circle's owner wrote it, and keeps its direction to itself.
 */
export function addressLine(address: Circle['address']): string | null {
  if (!address || (!address.line1 && !address.city)) return null;
  const part = (text: string | null | undefined): string => (text ? inSentence(text) : '');
  const town = [part(address.postalCode), part(address.city)].filter(Boolean).join(' ');
  return [part(address.line1), part(address.line2), town, part(address.region), part(address.countryCode)].filter((piece) => !!piece).join(', ');
}

/** The time window, or null without start and end; a broken date counts as none. */
export function windowText(circle: Pick<Circle, 'startsAt' | 'endsAt'>, locale: string, t: Translate): string | null {
  const from = formatDate(circle.startsAt, locale, 'mediumDateTime');
  const to = formatDate(circle.endsAt, locale, 'mediumDateTime');
  if (from !== '' && to !== '') return t('app.circles.detail.window', { from, to });
  if (from !== '') return t('app.circles.detail.windowFrom', { from });
  if (to !== '') return t('app.circles.detail.windowUntil', { to });
  return null;
}

/** "Has a place: within 300 m ..."; a place the backend sent without a usable radius names none. */
export function placeText(geo: Circle['geo'], t: Translate): string | null {
  if (!geo) return null;
  const radius = geo.radiusMeters;
  return typeof radius === 'number' && Number.isFinite(radius)
    ? t('app.circles.detail.hasPlace', { radius: Math.round(radius) })
    : t('app.circles.detail.hasPlaceNoRadius');
}

/** "since 12 Mar 2026": the joining date, year numeric, month short, day numeric. */
export function sinceText(joinedUtc: string | null, locale: string, t: Translate): string | null {
  const date = formatDate(joinedUtc, locale, 'shortDate');
  return date === '' ? null : t('app.circles.detail.since', { date });
}
