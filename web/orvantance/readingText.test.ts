import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReadingItem } from '../api/orvantanceRecords.ts';
import { translateWith } from '../i18n/translate.ts';
import { formatReadingDate, readableCode, readingPair, resolveArg, summaryLines } from './readingText.ts';

const table = {
  app: {
    chart: { planet: { northNode: 'North Node', sun: 'Sun' }, sign: { leo: 'Leo' }, house: { '7': '7th house' } },
    reading: {
      astrology: {
        natalSun: { jargon: 'Sun in {{sign}}, {{house}}', plain: 'You shine in {{sign}} ways.' },
        onlyJargon: { jargon: 'Only {{planet}}' },
        fullMoon: { jargon: 'Full moon in {{sign}}, {{date}}.' },
        summary: { sun: 'Sun in {{value}}' },
      },
    },
  },
};
const t = (key: string, params?: Readonly<Record<string, string | number | boolean>>) => translateWith([table], key, params);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 5, 15, 12));
});
afterEach(() => {
  vi.useRealTimers();
});

const item = (kind: string, args: Record<string, string> = {}): Pick<ReadingItem, 'kind' | 'args'> => ({ kind, args });

describe('argument values', () => {
  it.each([
    ['a chart code with a text', 'planet:northNode', 'North Node'],
    ['a numeric code', 'house:7', '7th house'],
    ['a code without a text, made readable', 'planet:southNode', 'South node'],
    ['a namespace without texts', 'asteroid:ceres', 'Ceres'],
    ['a hyphenated code', 'channel:one-to-eight', 'One to eight'],
    ['a day of this year', '2026-05-02', 'May 2'],
    ['a day of another year', '2027-01-09', 'Jan 9, 2027'],
    ['plain text', 'Sunny', 'Sunny'],
    ['a colon that is no code', 'Planet:sun', 'Planet:sun'],
    ['a number', '3.5', '3.5'],
    ['a code reaching out of its namespace', 'planet:sun.x', 'planet:sun.x'],
  ])('%s: %s reads %s', (_case, value, words) => {
    expect(resolveArg(value, t, 'en-US')).toBe(words);
  });

  it.each([
    ['northNode', 'North node'],
    ['north_node', 'North node'],
    ['  --moon--phase__ ', 'Moon phase'],
    ['transitSunSoft', 'Transit sun soft'],
    ['gate64Open', 'Gate64 open'],
    ['profile13', 'Profile13'],
  ])('%s made readable is %s', (code, words) => {
    expect(readableCode(code)).toBe(words);
  });

  it.each([
    ['2026-00-10'],
    ['2026-05-00'],
    ['2026-05'],
    ['2026-02-31'],
    ['abcd-01-01'],
    ['2026-05-02-01'],
  ])('%s is not a day and stands as sent', (text) => {
    expect(formatReadingDate(text, 'en-US')).toBe(text);
  });

  it.each([
    ['en-US', '1.4°', '1.4°'],
    ['de', '1.4°', '1,4°'],
    ['fr', '-2.50', '-2,50'],
    ['de', '12345.5', '12345,5'],
    ['de', '1.4 °', '1.4 °'],
    ['not a locale!', '1.4°', '1.4°'],
  ])('in %s the measure %s reads %s', (locale, value, words) => {
    expect(resolveArg(value, t, locale)).toBe(words);
  });

  it('formats for the locale, and falls back to the text for a locale it cannot use', () => {
    expect(formatReadingDate('2026-05-02', 'de')).toBe('2. Mai');
    expect(formatReadingDate('2026-05-02', 'not a locale!')).toBe('2026-05-02');
  });
});

describe('text pair of an item', () => {
  it.each([
    ['both texts', item('natalSun', { sign: 'sign:leo', house: 'house:7' }), { jargon: 'Sun in Leo, 7th house', plain: 'You shine in Leo ways.' }],
    ['only the jargon, shown as the plain text', item('onlyJargon', { planet: 'planet:sun' }), { jargon: null, plain: 'Only Sun' }],
    [
      'no texts: the kind readable and the values',
      item('lunarNodeTrine', { planet: 'planet:northNode', empty: '', day: '2026-05-02' }),
      { jargon: null, plain: 'Lunar node trine · North Node · May 2' },
    ],
    ['no texts and no arguments', item('quiet'), { jargon: null, plain: 'Quiet' }],
    ['a kind that would step into another group', item('summary.sun'), { jargon: null, plain: 'Summary.sun' }],
  ])('%s', (_case, given, expected) => {
    expect(readingPair('Astrology', given, t, 'en-US')).toEqual(expected);
  });

  it.each([
    ['the jargon short of one, so only the plain text', item('natalSun', { sign: 'sign:leo' }), { jargon: null, plain: 'You shine in Leo ways.' }],
    ['both short, so the kind and the values', item('natalSun', { house: 'house:7' }), { jargon: null, plain: 'Natal sun · 7th house' }],
    ['a member name of every object is not the argument asked for', item('onlyJargon', { toString: 'x' }), { jargon: null, plain: 'Only jargon · x' }],
  ])('shows no placeholder of a text whose arguments did not all come: %s', (_case, given, expected) => {
    expect(readingPair('Astrology', given, t, 'en-US')).toEqual(expected);
  });

  it.each([
    ['a month abbreviated with a stop keeps one stop', 'ru', 'Full moon in Leo, 16 дек.'],
    ['a month without a stop keeps the sentence stop', 'en-US', 'Full moon in Leo, Dec 16.'],
  ])('%s', (_case, locale, expected) => {
    expect(readingPair('Astrology', item('fullMoon', { sign: 'sign:leo', date: '2026-12-16' }), t, locale).plain).toBe(expected);
  });

  it('leaves an argument that looks like a placeholder as it is written', () => {
    expect(readingPair('Astrology', item('natalSun', { sign: '{{house}}', house: 'x' }), t, 'en-US').plain).toBe('You shine in {{house}} ways.');
  });

  it('looks texts up under the reading key of the engine', () => {
    expect(readingPair('FourPillars', item('natalSun', { sign: 'sign:leo' }), t, 'en-US').plain).toBe('Natal sun · Leo');
  });
});

describe('summary lines', () => {
  it('keeps the order received; a key without a text reads readable, a dot and the value', () => {
    expect(summaryLines('Astrology', { risingSign: 'sign:leo', sun: 'sign:leo' }, t, 'en-US')).toEqual(['Rising sign · Leo', 'Sun in Leo']);
  });

  it('leaves out a line whose value is empty, rather than "Sun in " and nothing', () => {
    expect(summaryLines('Astrology', { sun: '', moon: ' ', risingSign: 'sign:leo' }, t, 'en-US')).toEqual(['Rising sign · Leo']);
  });
});
