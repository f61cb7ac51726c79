import { describe, expect, it } from 'vitest';
import { initialsOf } from '../avatar.ts';
import { gearOutline } from '../icons/icons.tsx';
import { fontFamilyFor, isCursiveScript } from './tokens.ts';

describe('fonts by script', () => {
  it.each([
    ['zh-Hant', undefined],
    ['ja', undefined],
    ['ar', undefined],
    ['VI', undefined],
    ['hi', 'Poppins-SemiBold'],
    ['sw', 'Poppins-SemiBold'],
    ['pt-BR', 'Poppins-SemiBold'],
    ['tr', 'Poppins-SemiBold'],
    ['', 'Poppins-SemiBold'],
    [undefined, 'Poppins-SemiBold'],
  ])('%s gives %s', (locale, face) => {
    expect(fontFamilyFor('semibold', locale)).toBe(face);
  });

  it.each([
    ['ur', true],
    ['ar-EG', true],
    ['hi', true],
    ['bn', true],
    ['th', true],
    ['ja', false],
    ['fa', false],
    [undefined, false],
  ])('isCursiveScript(%s) is %s', (locale, cursive) => {
    expect(isCursiveScript(locale)).toBe(cursive);
  });
});

describe('initials', () => {
  it.each([
    ['   ', '?'],
    ['', '?'],
    ['ada', 'A'],
    ['ada  byron lovelace', 'AB'],
    ['\u{1D4D0}lpha beta', '\u{1D4D0}B'],
  ])('%j gives %j', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

it('the gear outline has 32 points on two radii', () => {
  const points = gearOutline().match(/-?\d+\.\d\d,-?\d+\.\d\d/g) ?? [];
  expect(points).toHaveLength(32);
  const radii = points.map((p) => {
    const [x, y] = p.split(',').map(Number);
    return Math.round(Math.hypot((x ?? 0) - 12, (y ?? 0) - 12) * 10) / 10;
  });
  expect(radii.slice(0, 8)).toEqual([10.5, 10.5, 8, 8, 10.5, 10.5, 8, 8]);
});
