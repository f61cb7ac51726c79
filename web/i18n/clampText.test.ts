import { describe, expect, it } from 'vitest';
import { clampText } from './clampText.ts';

const FAMILY = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}';

describe('clampText', () => {
  it.each([
    ['a text at the bound as it is', 'abcde', 5, 'abcde'],
    ['a longer one to the bound, the ellipsis last', 'abcdef', 5, 'abcd\u2026'],
    ['an emoji sequence whole or not at all', `ab${FAMILY}${FAMILY}${FAMILY}`, 4, `ab${FAMILY}\u2026`],
    ['a letter with its marks whole', 'e\u0301e\u0301e\u0301e\u0301', 3, 'e\u0301e\u0301\u2026'],
    ['a letter outside the basic plane whole', '\u{1D4D0}\u{1D4D1}\u{1D4D2}', 2, '\u{1D4D0}\u2026'],
    ['a few letters in many code units as they are', FAMILY.repeat(3), 3, FAMILY.repeat(3)],
  ])('takes %s', (_case, text, max, expected) => {
    expect(clampText(text, max)).toBe(expected);
  });

  it('bounds a run of stacked marks and a huge text by their start', () => {
    const stacked = `a${'\u0301'.repeat(10_000)}b`;
    expect(clampText(stacked, 10).length).toBeLessThanOrEqual(81);
    const huge = 'x'.repeat(50 * 1024 * 1024);
    expect(clampText(huge, 120)).toBe(`${'x'.repeat(119)}\u2026`);
  });
});
