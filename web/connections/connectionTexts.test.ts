import { describe, expect, it } from 'vitest';
import type { Connection, ConnectionTag } from '../api/connections.ts';
import type { Encounter } from '../api/encounters.ts';
import { t } from '../i18n/index.ts';
import {
  bucketOf,
  encounterCaption,
  historyEvents,
  isPromptFor,
  promptCaption,
  reportReference,
  rowMeetings,
  sectionsOf,
  statusLine,
  togetherMinutes,
  trustLine,
} from './connectionTexts.ts';

function connection(id: string, fields: Partial<Connection>): Connection {
  return {
    id,
    status: 'Accepted',
    initiatedByMe: false,
    blockedByMe: false,
    otherPlayerId: `p-${id}`,
    createdUtc: '2026-03-02T10:00:00Z',
    updatedUtc: '2026-04-05T10:00:00Z',
    ...fields,
  };
}

function encounter(fields: Partial<Encounter>): Encounter {
  return {
    id: 'e1',
    type: 'RealWorld',
    status: 'Pending',
    occurredUtc: '2026-05-01T12:00:00Z',
    createdUtc: '2026-05-01T12:00:00Z',
    myConfirmedUtc: null,
    theirConfirmedUtc: null,
    expiresAt: '2026-05-08T12:00:00Z',
    ...fields,
  };
}

describe('the connections tab', () => {
  it('buckets records, never lists a block by the other side, and keeps the store order in a section', () => {
    const items = [
      connection('c1', {}),
      connection('b-them', { status: 'Blocked', blockedByMe: false }),
      connection('s1', { status: 'Pending', initiatedByMe: true }),
      connection('w1', { status: 'Pending' }),
      connection('c2', {}),
      connection('b-me', { status: 'Blocked', blockedByMe: true }),
      connection('odd', { status: 'Unknown' as Connection['status'] }),
    ];
    expect(sectionsOf(items).map((s) => [s.bucket, s.items.map((c) => c.id)])).toEqual([
      ['waiting', ['w1']],
      ['sent', ['s1']],
      ['connected', ['c1', 'c2']],
      ['blocked', ['b-me']],
    ]);
    expect(bucketOf(items[1]!)).toBeNull();
  });

  it.each([
    [{ pendingForMe: 1, confirmedRealWorld: 4 }, '1 meeting to confirm'],
    [{ pendingForMe: 3, confirmedRealWorld: 0 }, '3 meetings to confirm'],
    [{ pendingForMe: 0, confirmedRealWorld: 1 }, 'Met once in real life'],
    [{ pendingForMe: 0, confirmedRealWorld: 2 }, 'Met 2 times in real life'],
    [{ pendingForMe: 0, confirmedRealWorld: 0 }, null],
    [undefined, null],
  ])('row meetings %j read %s', (encounters, text) => {
    expect(rowMeetings({ ...(encounters ? { encounters } : {}) }, t)).toBe(text);
  });

  it('dates the caption by status: connected from the last change, pending from the start', () => {
    expect(statusLine(connection('a', {}), t, 'en')).toBe('Connected since Apr 5, 2026');
    expect(statusLine(connection('a', { status: 'Pending', initiatedByMe: true }), t, 'en')).toBe('Sent on Mar 2, 2026. Waiting for them.');
    expect(statusLine(connection('a', { status: 'Pending' }), t, 'en')).toBe('Asked to connect on Mar 2, 2026');
    expect(statusLine(connection('a', { status: 'Blocked', blockedByMe: true }), t, 'en')).toBe('Blocked by you');
    expect(statusLine(connection('a', { status: 'Blocked', blockedByMe: false }), t, 'en')).toBe('');
  });

  it('says the word of its section when the date does not read, never "Connected since " and nothing', () => {
    const undated = { createdUtc: '2026-02-30', updatedUtc: 'soon' };
    expect(statusLine(connection('a', undated), t, 'en')).toBe('Connected');
    expect(statusLine(connection('a', { ...undated, status: 'Pending', initiatedByMe: true }), t, 'en')).toBe('Sent');
    expect(statusLine(connection('a', { ...undated, status: 'Pending' }), t, 'en')).toBe('Waiting for you');
  });
});

describe('the connection detail', () => {
  it.each([
    [{ confirmedRealWorld: 1, circles: 1, confirmedVirtual: 0, pendingForThem: 0 }, 'Met once in real life in 1 circle'],
    [{ confirmedRealWorld: 3, circles: 2, confirmedVirtual: 1, pendingForThem: 1 }, 'Met 3 times in real life across 2 circles · once virtually · one waiting for them'],
    [{ confirmedRealWorld: 0, circles: 2, confirmedVirtual: 4, pendingForThem: 0 }, '4 times virtually'],
    [{ confirmedRealWorld: 0, circles: 0, confirmedVirtual: 0, pendingForThem: 0 }, null],
  ])('trust %j reads %s', (counts, text) => {
    expect(trustLine({ ...counts, firstConfirmedUtc: null, lastConfirmedUtc: null }, t)).toBe(text);
  });

  it('counts time together in whole minutes, never under one', () => {
    expect([20, 29, 90, 151, 3600].map(togetherMinutes)).toEqual([1, 1, 2, 3, 60]);
  });

  it('shows a meeting this member confirmed as waiting for them, and no longer as a prompt', () => {
    const mine = encounter({ myConfirmedUtc: '2026-05-01T12:05:00Z', togetherSeconds: 20, place: { precision: 'Coarse' } });
    expect(isPromptFor(mine)).toBe(false);
    expect(encounterCaption(mine, t, 'en')).toBe('May 1, 2026 · waiting for them · You met for 1 min · Place kept: the area.');
    expect(isPromptFor(encounter({}))).toBe(true);
    expect(encounterCaption(encounter({ status: 'Rejected', place: { precision: 'Precise' } }), t, 'en')).toBe(
      'May 1, 2026 · not us, apparently · Place kept: the exact spot.',
    );
    expect(encounterCaption(encounter({ status: 'Expired' }), t, 'en')).toBe('May 1, 2026 · not confirmed in time');
  });

  it.each([
    ['both dates', {}, 'On May 1, 2026 · answer by May 8'],
    ['no day it happened', { occurredUtc: 'x' }, 'answer by May 8'],
    ['no day it happened, at a circle', { occurredUtc: 'x', circleName: 'Rowers' }, 'Rowers · answer by May 8'],
    ['no day to answer by', { expiresAt: '2026-02-30' }, 'On May 1, 2026'],
  ])('asks about a meeting with %s, leaving out a date that does not read', (_label, fields, text) => {
    expect(promptCaption(encounter(fields), t, 'en')).toBe(text);
  });
});

describe('the identity history', () => {
  const tag = (event: string, playerId: string, identityId: string | null, taggedAt: string, identityName?: string): ConnectionTag => ({
    connectionEventId: event,
    playerId,
    identityId,
    taggedAt,
    ...(identityName ? { identityName } : {}),
  });

  it('pairs the sides of each event, newest first, naming deleted identities', () => {
    const tags = [
      tag('old', 'me', 'mine-1', '2026-01-01T10:00:05Z'),
      tag('old', 'them', 'theirs-1', '2026-01-01T10:00:00Z', 'Bo'),
      tag('gone', 'me', 'deleted-mine', '2026-02-01T10:00:00Z'),
      tag('gone', 'them', null, '2026-02-01T10:00:00Z'),
      tag('half', 'me', 'mine-1', '2026-03-01T10:00:00Z', 'Ann at work'),
    ];
    const events = historyEvents(tags, 'me', [{ id: 'mine-1', name: 'Ann' }], t);
    expect(events.map((e) => [e.id, e.theirs, e.yours, e.at])).toEqual([
      ['half', 'an identity they have since deleted', 'Ann at work', '2026-03-01T10:00:00Z'],
      ['gone', 'an identity they have since deleted', 'an identity you have since deleted', '2026-02-01T10:00:00Z'],
      ['old', 'Bo', 'Ann', '2026-01-01T10:00:00Z'],
    ]);
  });
});

it('takes the report reference from the first eight characters of the id, upper-cased', () => {
  expect(reportReference('3fa85f64-5717-4562-b3fc-2c963f66afa6')).toBe('3FA85F64');
  expect(reportReference('ab')).toBe('AB');
});
