import { describe, expect, it } from 'vitest';
import { t } from '../i18n/index.ts';
import { distanceLine, minutesOf } from './format.ts';

describe('meet words', () => {
  it.each([
    [999.6, '1000 m apart'],
    [1_000, '1.0 km apart'],
    [0.2, '1 m apart'],
    [12_345, '12.3 km apart'],
    [null, 'Waiting for both positions.'],
  ])('a distance of %s reads "%s"', (meters, text) => {
    expect(distanceLine(meters, t)).toBe(text);
  });

  it.each([
    [20, 1],
    [89, 1],
    [90, 2],
    [3_600, 60],
  ])('%d seconds count as %d min', (seconds, minutes) => {
    expect(minutesOf(seconds)).toBe(minutes);
  });
});
