import { describe, expect, it } from 'vitest';
import type { ReadingItem } from '../api/orvantanceRecords.ts';
import { shapeLayer, shapeReading } from './readingShape.ts';

const item = (kind: string, fields: Partial<ReadingItem> = {}): ReadingItem => ({
  kind,
  focus: null,
  individual: true,
  date: null,
  weight: 1,
  args: {},
  ...fields,
});
const kinds = (items: ReadingItem[]) => items.map((i) => i.kind);

describe('shaping a reading', () => {
  it('orders the layers, merges layers of one kind and leaves unknown kinds out', () => {
    const shaped = shapeReading({
      layers: [
        { kind: 'general', items: [item('chart')] },
        { kind: 'decade', items: [item('never')] },
        { kind: 'today', items: [item('a')] },
        { kind: 'today', items: [item('b')] },
        { kind: 'week', items: [] },
      ],
    });
    expect(shaped.map((l) => [l.kind, kinds(l.focuses.flatMap((g) => g.items))])).toEqual([
      ['today', ['a', 'b']],
      ['general', ['chart']],
    ]);
  });

  it.each([
    [
      'heavier first, then the earlier day',
      [item('light', { weight: 1 }), item('may2', { weight: 3, date: '2026-05-02' }), item('apr30', { weight: 3, date: '2026-04-30' })],
      ['apr30', 'may2', 'light'],
    ],
    [
      'at equal weight undated before dated, else the order sent',
      [item('d1', { date: '2026-01-02' }), item('u1'), item('d0', { date: '2026-01-01' }), item('u2')],
      ['u1', 'u2', 'd0', 'd1'],
    ],
    ['negative and fractional weights', [item('neg', { weight: -1 }), item('half', { weight: 0.5 }), item('two', { weight: 2 })], ['two', 'half', 'neg']],
  ])('%s', (_case, items, expected) => {
    expect(kinds(shapeLayer({ kind: 'today', items })?.focuses[0]?.items ?? [])).toEqual(expected);
  });

  it('groups individual items by focus in the fixed order, unknown focus with the unfocused, general apart', () => {
    const layer = shapeLayer({
      kind: 'week',
      items: [
        item('work', { focus: 'work' }),
        item('sky', { individual: false, focus: 'work' }),
        item('odd', { focus: 'romance' }),
        item('family', { focus: 'family' }),
        item('plain'),
        item('sky2', { individual: false, weight: 5 }),
      ],
    });
    expect(layer?.focuses.map((g) => [g.focus, kinds(g.items)])).toEqual([
      [null, ['odd', 'plain']],
      ['family', ['family']],
      ['work', ['work']],
    ]);
    expect(kinds(layer?.general ?? [])).toEqual(['sky2', 'sky']);
  });

  it('leaves out a layer with nothing to show', () => {
    expect(shapeLayer({ kind: 'today', items: [] })).toBeNull();
    expect(shapeReading({ layers: [{ kind: 'dates', items: [] }] })).toEqual([]);
  });
});
