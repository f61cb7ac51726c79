import { describe, expect, it } from 'vitest';
import { notificationTime } from './rowTime.ts';

// Local times on both sides, so the cases hold in any time zone the tests run in.
const local = (day: number, hour: number, minute: number) => new Date(2026, 2, day, hour, minute);
const now = local(15, 9, 5);

describe('notificationTime', () => {
  it.each([
    ['today shows only the time', local(15, 0, 1), 'en-GB', '00:01'],
    ['yesterday at 23:50 shows the day too', local(14, 23, 50), 'en-GB', '14 Mar 23:50'],
    ['in the member locale', local(14, 23, 50), 'de', '14. März 23:50'],
  ])('%s', (_case, created, locale, text) => {
    expect(notificationTime(created.toISOString(), locale, now)).toBe(text);
  });

  it('shows nothing for a time it cannot read', () => {
    expect(notificationTime('', 'en', now)).toBe('');
    expect(notificationTime('yesterday', 'en', now)).toBe('');
  });
});
