import { describe, expect, it } from 'vitest';
import type { Circle, CombinedGroup } from '../api/circles.ts';
import { shelveCircles } from './shelves.ts';

function circle(id: string, type: string, extra: Partial<Circle> = {}): Circle {
  return { id, name: id, type, isActive: false, startsAt: null, endsAt: null, memberCount: 2, myRole: 'Member', ...extra } as Circle;
}

function group(key: string, type: CombinedGroup['type'], circles: Circle[] = []): CombinedGroup {
  return { key, type, anchor: null, circles, circleCount: circles.length, memberCount: 3 };
}

const label = (rows: ReturnType<typeof shelveCircles>) =>
  rows.map(({ shelf, entries }) => `${shelf}: ${entries.map((e) => (e.kind === 'circle' ? e.circle.id : `[${e.group.key}]`)).join(' ')}`);

describe('shelving the circles tab', () => {
  const absorbed = circle('cousins', 'Family');
  const cases: Array<[string, Circle[], CombinedGroup[], string[]]> = [
    ['nothing gives no shelves at all', [], [], []],
    [
      'each type on its shelf, in the shelf order',
      [
        circle('fam', 'Family'),
        circle('gig', 'Event', { isActive: true, startsAt: '2026-01-01T18:00:00.000Z' }),
        circle('work', 'Company'),
        circle('cafe', 'Location'),
        circle('faith', 'ReligiousGroup'),
        circle('crew', 'Clique'),
      ],
      [],
      ['now: gig', 'events: cafe', 'communities: work faith', 'personal: fam crew'],
    ],
    [
      'an active event without a time window is not happening now',
      [circle('party', 'Event', { isActive: true })],
      [],
      ['events: party'],
    ],
    [
      'a circle inside a combined group is left to the group card; circles come before groups',
      [absorbed, circle('mine', 'Family', { myRole: 'Owner' })],
      [group('family', 'Family', [absorbed])],
      ['personal: mine [family]'],
    ],
    [
      'network groups are communities, friends and family groups your people, in the order they came',
      [],
      [group('friends', 'FriendGroup'), group('net', 'Network'), group('family', 'Family')],
      ['communities: [net]', 'personal: [friends] [family]'],
    ],
  ];
  it.each(cases)('%s', (_name, items, combined, expected) => {
    const absorbedIds = new Set(combined.flatMap((g) => g.circles.map((c) => c.id)));
    expect(label(shelveCircles(items, absorbedIds, combined))).toEqual(expected);
  });
});
