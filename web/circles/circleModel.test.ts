import { describe, expect, it } from 'vitest';
import type { Circle, CombinedGroup } from '../api/circles.ts';
import { loadTable } from '../i18n/tables.ts';
import { translateIn, type TranslationParams } from '../i18n/translate.ts';
import { canManage, combinedCaption, formatLocalDate, parseLocalDate, shelfOf, typeKey, visibilityKey } from './circleModel.ts';

describe('parseLocalDate', () => {
  it.each([
    ['blank text is no date', '   ', null],
    ['a date and time of the device zone', '2026-09-12 18:00', new Date(2026, 8, 12, 18, 0).toISOString()],
    ['the T form', ' 2026-09-12T07:05 ', new Date(2026, 8, 12, 7, 5).toISOString()],
    ['a date alone is midnight', '2026-02-28', new Date(2026, 1, 28).toISOString()],
    ['the last minute of a day', '2026-12-31 23:59', new Date(2026, 11, 31, 23, 59).toISOString()],
    ['a leap day', '2028-02-29', new Date(2028, 1, 29).toISOString()],
  ])('accepts %s', (_label, text, utc) => {
    expect(parseLocalDate(text)).toEqual({ valid: true, utc });
  });

  it.each([
    ['the 30th of February (rolls into March)', '2026-02-30'],
    ['a leap day in a common year', '2026-02-29'],
    ['month 13', '2026-13-01'],
    ['day 0', '2026-09-00'],
    ['a day-first date with dots', '12.09.2026'],
    ['a time without the date', '18:00'],
    ['a one-digit hour', '2026-09-12 8:00'],
    ['trailing seconds', '2026-09-12 18:00:00'],
    // These used to carry into the next day instead of being refused.
    ['hour 25 with minute 99', '2026-09-12 25:99'],
    ['hour 24', '2026-09-12 24:00'],
    ['minute 60', '2026-09-12 18:60'],
    ['hour 24 on the last day of a month', '2026-09-30 24:00'],
  ])('refuses %s', (_label, text) => {
    expect(parseLocalDate(text)).toEqual({ valid: false });
  });

  it('reads back what formatLocalDate writes', () => {
    const parsed = parseLocalDate('0099-03-04 05:06');
    expect(parsed.valid && formatLocalDate(parsed.utc)).toBe('0099-03-04 05:06');
    expect(formatLocalDate(null)).toBe('');
  });
});

function circle(fields: Partial<Circle>): Circle {
  return { id: 'c', name: 'C', type: 'Other', isActive: false, startsAt: null, endsAt: null, canManage: false, ...fields } as Circle;
}

describe('shelves', () => {
  it.each([
    ['an active event with a start', { type: 'Event', isActive: true, startsAt: '2026-01-01T00:00:00Z' }, 'now'],
    ['an active event with only an end', { type: 'Event', isActive: true, endsAt: '2026-01-01T00:00:00Z' }, 'now'],
    ['an active event without a window', { type: 'Event', isActive: true }, 'events'],
    ['an active event whose only date does not read as one', { type: 'Event', isActive: true, startsAt: 'soonZ' }, 'events'],
    ['an event that is not active', { type: 'Event', startsAt: '2026-01-01T00:00:00Z' }, 'events'],
    ['a location', { type: 'Location', isActive: true }, 'events'],
    ['a faith community', { type: 'ReligiousGroup' }, 'communities'],
    ['a company', { type: 'Company' }, 'communities'],
    ['a clique', { type: 'Clique' }, 'personal'],
    ['a family', { type: 'Family' }, 'personal'],
  ] as const)('puts %s on its shelf', (_label, fields, shelf) => {
    expect(shelfOf(circle(fields))).toBe(shelf);
  });

  it('keys texts in lower camel case', () => {
    expect([typeKey('FriendGroup'), typeKey('ReligiousGroup'), visibilityKey('InviteOnly')]).toEqual([
      'app.circles.types.friendGroup',
      'app.circles.types.religiousGroup',
      'app.circles.visibility.inviteOnly',
    ]);
  });

  it.each([
    [null, false],
    [{ canManage: true }, true],
    [{ canManage: false, myRole: 'Organizer' }, true],
    [{ canManage: false, myRole: 'Member' }, false],
  ] as const)('canManage %j is %s', (fields, expected) => {
    expect(canManage(fields === null ? null : circle(fields))).toBe(expected);
  });
});

describe('combinedCaption', () => {
  const t = (key: string, params?: Record<string, unknown>) => `${key.split('.').pop()}${params ? JSON.stringify(params) : ''}`;
  const group = (fields: Partial<CombinedGroup>): CombinedGroup =>
    ({ key: 'k', type: 'FriendGroup', anchor: circle({ name: 'Ours' }), circles: [], circleCount: 3, memberCount: 1, ...fields }) as CombinedGroup;

  it.each([
    ['one person, one owned circle', group({}), [{ type: 'FriendGroup', myRole: 'Owner' }], 'circles{"count":3} · onePerson'],
    [
      'a clique counts as a friends circle',
      group({ memberCount: 12 }),
      [
        { type: 'FriendGroup', myRole: 'Owner' },
        { type: 'Clique', myRole: 'Owner' },
      ],
      'circles{"count":3} · people{"count":12} · around{"name":"Ours"}',
    ],
    [
      'circles the member is only in do not count',
      group({ type: 'Family', memberCount: 2 }),
      [
        { type: 'Family', myRole: 'Owner' },
        { type: 'Family', myRole: 'Member' },
      ],
      'circles{"count":3} · people{"count":2}',
    ],
    [
      'no anchor, no "around"',
      group({ type: 'Network', anchor: null, memberCount: 0 }),
      [
        { type: 'Network', myRole: 'Owner' },
        { type: 'Network', myRole: 'Owner' },
      ],
      'circles{"count":3} · people{"count":0}',
    ],
  ] as const)('%s', (_label, g, mine, expected) => {
    expect(combinedCaption(g, mine, t)).toBe(expected);
  });

  it.each([
    ['en', 1, 4, '1 circle · 4 people'],
    ['en', 2, 4, '2 circles · 4 people'],
    ['ru', 21, 22, '21 круг · 22 человека'],
    ['ru', 5, 25, '5 кругов · 25 человек'],
    ['pl', 2, 5, '2 kręgi · 5 osób'],
    ['ar', 2, 11, 'دائرتان · 11 شخصًا'],
  ] as const)('in %s counts %i circles and %i people in the forms of the locale', async (code, circleCount, memberCount, expected) => {
    await loadTable(code);
    const words = (key: string, params?: TranslationParams) => translateIn(code, key, params);
    expect(combinedCaption(group({ anchor: null, circleCount, memberCount }), [], words)).toBe(expected);
  });
});
