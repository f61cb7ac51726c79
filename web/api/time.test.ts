import { describe, expect, it } from 'vitest';
import { utcInstant, utcInstantOrNull } from './time.ts';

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
