function format(date: Date, locale: string, options: Intl.DateTimeFormatOptions): string {
  try {
    return new Intl.DateTimeFormat(locale, options).format(date);
  } catch {
    // A locale tag the platform cannot read still gets a time, in its own default.
    return new Intl.DateTimeFormat(undefined, options).format(date);
  }
}

const sameLocalDay = (a: Date, b: Date): boolean =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/**
 * When a notification came, as its row shows it: the hour and minute on the member's
 * current local day, else the short month and day before them. Empty for a time that
 * cannot be read.
 */
export function notificationTime(createdUtc: string, locale: string, now: Date = new Date()): string {
  const created = new Date(createdUtc);
  if (createdUtc === '' || Number.isNaN(created.getTime())) return '';
  const time = format(created, locale, { hour: '2-digit', minute: '2-digit' });
  if (sameLocalDay(created, now)) return time;
  return `${format(created, locale, { month: 'short', day: 'numeric' })} ${time}`;
}
