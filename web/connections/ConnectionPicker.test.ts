import { describe, expect, it } from 'vitest';
import type { Connection } from '../api/connections.ts';
import { pickCandidates } from './ConnectionPicker.tsx';

const connection = (id: string, status: string, nickname?: string) =>
  ({ id, status, otherPlayerId: `p-${id}`, ...(nickname ? { other: { id: `i-${id}`, nickname } } : {}) }) as Connection;

const items = [
  connection('a', 'Accepted', 'Mira Sol'),
  connection('b', 'Pending', 'Miro'),
  connection('c', 'Accepted'),
  connection('d', 'Accepted', 'Ansel'),
  connection('e', 'Blocked', 'Mirabel'),
];

describe('pickCandidates', () => {
  it.each([
    ['everyone accepted with a known side for a blank search', '  ', ['a', 'd']],
    ['nickname matches, ignoring case and blanks around', ' MIR ', ['a']],
    ['nothing for a search nobody matches', 'zed', []],
  ])('lists %s', (_label, search, ids) => {
    const { all, shown } = pickCandidates(items, search);
    expect(all.map((c) => c.id)).toEqual(['a', 'd']);
    expect(shown.map((c) => c.id)).toEqual(ids);
  });
});
