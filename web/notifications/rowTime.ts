import { formatDate, instantOf } from '../api/time.ts';

const sameLocalDay = (a: Date, b: Date): boolean =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/**
 * When a notification came, as its row shows it: the hour and minute on the member's
 * current local day, else the short month and day before them. Empty for a time that
 * cannot be read.
 */
export function notificationTime(createdUtc: string, locale: string, now: Date = new Date()): string {
  const created = instantOf(createdUtc);
  if (created === null) return '';
  const time = formatDate(created, locale, 'clockTime');
  if (sameLocalDay(created, now)) return time;
  return `${formatDate(created, locale, 'monthDay')} ${time}`;
}
