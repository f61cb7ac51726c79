// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { pickTexts } from './startTexts.ts';
import { START_ENGLISH, type Table } from './tables.ts';
import { translateWith } from './translate.ts';

const TABLE: Table = { a: { b: 'B', c: { d: 'D' } }, e: 'E' };

describe('pickTexts', () => {
  it.each<[string, string[], Table]>([
    ['a text at the top', ['e'], { e: 'E' }],
    ['a nested text keeps its nesting', ['a.c.d'], { a: { c: { d: 'D' } } }],
    ['a whole group', ['a.c'], { a: { c: { d: 'D' } } }],
    ['texts of one group side by side', ['a.b', 'a.c.d'], { a: { b: 'B', c: { d: 'D' } } }],
  ])('%s', (_case, keys, expected) => {
    expect(pickTexts(TABLE, keys)).toEqual(expected);
  });

  it.each([['a missing key', 'a.x'], ['a key past a text', 'e.f'], ['an inherited property', 'a.toString']])('refuses %s', (_case, key) => {
    expect(() => pickTexts(TABLE, [key])).toThrow(key);
  });
});

// The screens that may show before the full English table has arrived.
const START_SCREENS = ['../app/onboarding/welcome.tsx', '../routing/RootError.tsx', '../ui/LanguageMarquee.tsx', '../ui/OPLogo.tsx', '../ui/GroundScreen.tsx', '../ui/OPButton.tsx', '../ui/OPText.tsx'];

describe('start texts', () => {
  it('hold every text the start screens ask for', () => {
    const keys = START_SCREENS.flatMap((file) => [...readFileSync(new URL(file, import.meta.url), 'utf8').matchAll(/\bt\('([^']+)'/g)].map((m) => m[1] ?? ''));
    expect(keys.length).toBeGreaterThan(0);
    expect(keys.filter((key) => translateWith([START_ENGLISH], key) === key)).toEqual([]);
  });
});
