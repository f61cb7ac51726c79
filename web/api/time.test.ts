import { describe, expect, it } from 'vitest';
import { calendarDay, calendarDayText, clockText, formatDate, formatMinutesSeconds, instantOf, utcInstant, utcInstantOrNull } from './time.ts';

describe('utcInstant', () => {
  it.each([
    ['2025-03-01T10:00:00', '2025-03-01T10:00:00Z'],
    ['2025-03-01T10:00:00.123', '2025-03-01T10:00:00.123Z'],
    ['2025-03-01T10:00:00Z', '2025-03-01T10:00:00Z'],
    ['2025-03-01t10:00:00z', '2025-03-01t10:00:00z'],
    ['2025-03-01T10:00:00+02:00', '2025-03-01T10:00:00+02:00'],
    ['2025-03-01T10:00:00-05:30', '2025-03-01T10:00:00-05:30'],
    // An offset without its colon is not one of the recognised forms.
    ['2025-03-01T10:00:00+0200', '2025-03-01T10:00:00+0200Z'],
  ])('%s → %s', (input, expected) => {
    expect(utcInstant(input)).toBe(expected);
  });

  it('reads a zone-less timestamp as UTC', () => {
    expect(Date.parse(utcInstant('2025-03-01T10:00:00'))).toBe(Date.UTC(2025, 2, 1, 10));
  });

  it.each([
    [null, null],
    [undefined, null],
    ['', null],
    ['2025-03-01T10:00:00', '2025-03-01T10:00:00Z'],
  ])('utcInstantOrNull(%j) → %j', (input, expected) => {
    expect(utcInstantOrNull(input)).toBe(expected);
  });
});

describe('the date formatters', () => {
  const local = new Date(2026, 2, 4, 9, 5);

  it.each([
    ['monthDay', 'en-US', 'Mar 4'],
    ['shortDate', 'en-US', 'Mar 4, 2026'],
    ['numericDate', 'en-US', '3/4/2026'],
    ['longDate', 'en-US', 'March 4, 2026'],
    ['mediumDateTime', 'en-GB', '4 Mar 2026, 09:05'],
    ['longDateTime', 'en-GB', '4 March 2026 at 09:05'],
    ['clockTime', 'en-GB', '09:05'],
    ['monthDay', 'de', '4. März'],
  ] as const)('write %s in %s as %s', (style, locale, text) => {
    expect(formatDate(local, locale, style)).toBe(text);
  });

  it('read a backend timestamp without a zone as UTC, and a number as milliseconds since 1970', () => {
    const utc = new Date(Date.UTC(2026, 2, 4, 23, 30));
    expect(formatDate('2026-03-04T23:30:00', 'en-GB', 'mediumDateTime')).toBe(formatDate(utc, 'en-GB', 'mediumDateTime'));
    expect(formatDate(utc.getTime(), 'en-GB', 'mediumDateTime')).toBe(formatDate(utc, 'en-GB', 'mediumDateTime'));
    expect(instantOf('2026-03-04T23:30:00+02:00')?.toISOString()).toBe('2026-03-04T21:30:00.000Z');
  });

  it.each([null, undefined, '', 'soon', 'Z', 'undefinedZ', '2026-13-45T99:99:99', Number.NaN, new Date(Number.NaN), 8.65e15])(
    'read %j as no date in every style',
    (value) => {
      expect(instantOf(value)).toBeNull();
      for (const style of ['monthDay', 'shortDate', 'numericDate', 'longDate', 'mediumDateTime', 'longDateTime', 'clockTime'] as const) {
        expect(formatDate(value, 'en-US', style)).toBe('');
      }
    },
  );

  it('write nothing for a locale tag the platform cannot use, rather than throw', () => {
    expect(formatDate(local, 'not a locale!', 'shortDate')).toBe('');
  });

  it.each([
    ['2026-05-02', [2026, 4, 2]],
    ['2026-5-2', [2026, 4, 2]],
    ['0050-01-01', [50, 0, 1]],
    ['2026-02-31', null],
    ['2026-00-10', null],
    ['2026-05-02T10:00', null],
    ['', null],
    [null, null],
  ] as const)('read the calendar day %j as %j', (text, day) => {
    const date = calendarDay(text);
    expect(date === null ? null : [date.getFullYear(), date.getMonth(), date.getDate()]).toEqual(day);
  });
});

describe('formatMinutesSeconds', () => {
  it.each([
    [0, '0:00'],
    [5, '0:05'],
    [65, '1:05'],
    [600, '10:00'],
    [59.9, '0:59'],
    [-3, '0:00'],
    [Number.NaN, '0:00'],
    [Number.POSITIVE_INFINITY, '0:00'],
  ])('%s seconds read %s', (seconds, text) => {
    expect(formatMinutesSeconds(seconds)).toBe(text);
  });
});

describe('calendarDayText and clockText', () => {
  it.each([
    [new Date(2026, 2, 4, 9, 5), '2026-03-04', '09:05'],
    [new Date(2025, 11, 31, 23, 59), '2025-12-31', '23:59'],
  ])('%s', (date, day, clock) => {
    expect(calendarDayText(date)).toBe(day);
    expect(clockText(date)).toBe(clock);
    expect(calendarDay(day)?.getTime()).toBe(new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime());
  });
});
