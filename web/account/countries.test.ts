import { describe, expect, it } from 'vitest';
import { COUNTRIES, countryName, filterCountries } from './countries.ts';

describe('COUNTRIES', () => {
  it('holds every assigned code once, in code-point order of the names, the Åland Islands last', () => {
    const codes = COUNTRIES.map((c) => c.code);
    expect(codes).toHaveLength(249);
    expect(new Set(codes).size).toBe(249);
    expect(codes.every((code) => /^[A-Z]{2}$/.test(code))).toBe(true);
    const names = COUNTRIES.map((c) => c.name);
    const byCodePoint = [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    expect(names).toEqual(byCodePoint);
    expect(COUNTRIES.at(-1)).toEqual({ code: 'AX', name: 'Åland Islands' });
    // A locale-aware sort would put Côte d'Ivoire among the C names with the accent ignored.
    expect(names.indexOf("Côte d'Ivoire")).toBeGreaterThan(names.indexOf('Czech Republic'));
  });

  it.each([
    ['GB', 'Britain (UK)'],
    ['BQ', 'Caribbean NL'],
    ['CF', 'Central African Rep.'],
    ['TF', 'French S. Terr.'],
    ['UM', 'US minor outlying islands'],
    ['VG', 'Virgin Islands (UK)'],
  ])('names %s in the form of the time-zone table: %s', (code, name) => {
    expect(countryName(code)).toBe(name);
  });
});

describe('countryName', () => {
  it.each([
    [null, null],
    [undefined, null],
    ['', null],
    ['de', 'Germany'],
    ['DE', 'Germany'],
    ['XK', 'XK'],
  ])('%s reads %s', (code, name) => {
    expect(countryName(code)).toBe(name);
  });
});

describe('filterCountries', () => {
  it('finds names that contain the letters d and e in that order, and Germany by its code', () => {
    const found = filterCountries(' dE ');
    const byName = COUNTRIES.filter((c) => c.name.toLowerCase().includes('de'));
    expect(found.map((c) => c.code)).toEqual(COUNTRIES.filter((c) => byName.includes(c) || c.code === 'DE').map((c) => c.code));
    expect(found.map((c) => c.name)).toEqual(expect.arrayContaining(['Bangladesh', 'Cape Verde', 'Denmark', 'Germany', 'Sweden']));
    expect(found.some((c) => c.name === 'Dominica')).toBe(false);
  });

  it('lists all 249 for an empty search and nothing for a search that fits none', () => {
    expect(filterCountries('   ')).toHaveLength(249);
    expect(filterCountries('qqq')).toEqual([]);
  });
});
