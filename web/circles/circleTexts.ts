import type { Circle } from '../api/circles.ts';
import { circleTypeLabel, type Translate } from '../state/circleModel.ts';

/** "Mar 4" in the locale: the short month and the day; empty for a missing or broken instant. */
export function monthDay(instant: string | null | undefined, locale: string): string {
  if (!instant) return '';
  const when = new Date(instant);
  if (Number.isNaN(when.getTime())) return '';
  return new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(when);
}

export function memberCountText(count: number, t: Translate): string {
  return count === 1 ? t('app.circles.memberOne') : t('app.circles.members', { count });
}

/** A circle card's caption: type, members, a role above member, and an event's start. */
export function circleCaption(circle: Circle, t: Translate, locale: string): string {
  const parts = [circleTypeLabel(circle.type, t), memberCountText(circle.memberCount ?? 0, t)];
  if (circle.myRole && circle.myRole !== 'Member') parts.push(t(`app.circles.roles.${circle.myRole}`));
  if (circle.type === 'Event' && circle.startsAt) parts.push(monthDay(circle.startsAt, locale));
  return parts.filter((part) => part !== '').join(' · ');
}
