// Some backend timestamps carry no zone designator although they are UTC.
const HAS_ZONE = /z/i;
const ENDS_IN_OFFSET = /[+-]\d{2}:\d{2}$/;

/** Makes a backend timestamp parse as UTC: appends `Z` unless it names a zone already. */
export function utcInstant(text: string): string {
  return HAS_ZONE.test(text) || ENDS_IN_OFFSET.test(text) ? text : `${text}Z`;
}

export function utcInstantOrNull(text: string | null | undefined): string | null {
  return text ? utcInstant(text) : null;
}

// The day a backend timestamp begins with. The platform's parser reads far more as a date
// than the backend ever writes: "10" as October 2001, "1999" as its New Year, "2026-02-30" as
// the 2nd of March.
const TIMESTAMP_DAY = /^(\d{4}-\d{2}-\d{2})(?:$|[T zZ+-])/;

/** Whether a text can be a backend timestamp: it begins with a calendar day that exists. */
export function isTimestampText(text: string): boolean {
  const day = TIMESTAMP_DAY.exec(text)?.[1];
  return day !== undefined && calendarDay(day) !== null;
}

/** A moment to show: a backend timestamp, milliseconds since 1970, or a date. */
export type Instant = string | number | Date | null | undefined;

/** The moment, or null when there is none or it does not read as a date; a text reads as UTC. */
export function instantOf(value: Instant): Date | null {
  if (value === null || value === undefined || value === '') return null;
  if (typeof value === 'string' && !isTimestampText(value)) return null;
  const date = new Date(typeof value === 'string' ? utcInstant(value) : value instanceof Date ? value.getTime() : value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/**
 * A calendar day `YYYY-MM-DD` (a birth date, a reading's day) as local midnight; null for a
 * text of another form or a day that does not exist, which the platform would roll over.
 */
export function calendarDay(text: string | null | undefined): Date | null {
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text ?? '');
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number) as [number, number, number];
  // setFullYear, because the Date constructor reads years 0-99 as 1900-1999.
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? date : null;
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The local calendar day of a moment as `YYYY-MM-DD`, the form `calendarDay` reads. */
export function calendarDayText(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}

/** The local time of day of a moment as `HH:mm`, 24 hours. */
export function clockText(date: Date): string {
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

const DATE_STYLES = {
  /** "Mar 4" */
  monthDay: { month: 'short', day: 'numeric' },
  /** "Mar 4, 2026" */
  shortDate: { year: 'numeric', month: 'short', day: 'numeric' },
  /** "3/4/2026" */
  numericDate: { year: 'numeric', month: 'numeric', day: 'numeric' },
  /** "March 4, 2026" */
  longDate: { year: 'numeric', month: 'long', day: 'numeric' },
  /** "Mar 4, 2026, 10:30 AM" */
  mediumDateTime: { dateStyle: 'medium', timeStyle: 'short' },
  /** "March 4, 2026 at 10:30 AM" */
  longDateTime: { dateStyle: 'long', timeStyle: 'short' },
  /** "10:30", two digits each */
  clockTime: { hour: '2-digit', minute: '2-digit' },
} as const satisfies Record<string, Intl.DateTimeFormatOptions>;

export type DateStyle = keyof typeof DATE_STYLES;

/**
 * The one way a screen writes a date or time: in the member's locale, with the web view's own
 * formatting. A missing or unreadable moment, or a locale tag the platform cannot use, gives
 * the empty text (never "Invalid Date", never a thrown RangeError).
 */
export function formatDate(value: Instant, locale: string, style: DateStyle): string {
  const date = instantOf(value);
  if (date === null) return '';
  try {
    return new Intl.DateTimeFormat(locale, DATE_STYLES[style]).format(date);
  } catch {
    return '';
  }
}

/**
 * A length of time as minutes, a colon and two-digit seconds (65 gives 1:05), in whole
 * seconds rounded down; a length that is no number or below 0 reads as 0:00.
 */
export function formatMinutesSeconds(seconds: number): string {
  const whole = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  return `${Math.floor(whole / 60)}:${twoDigits(whole % 60)}`;
}
