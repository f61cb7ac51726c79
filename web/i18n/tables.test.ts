import { describe, expect, it } from 'vitest';
import { LOCALES } from './locales.ts';
import type { Table } from './tables.ts';
import { isPluralGroup, type PluralGroup } from './translate.ts';

// Read eagerly here: the check needs every table at once, which the client never does.
const files = import.meta.glob<Table>('./locales/*.json', { eager: true, import: 'default' });
const tables = new Map(Object.entries(files).map(([path, table]) => [path.replace(/^.*\/(.+)\.json$/, '$1'), table]));

const SEGMENT = /^(?:[a-z][a-zA-Z0-9]*|[0-9]+)$/;
// A last segment may name a backend value as the backend spells it (`thresholds.Low`).
const LEAF_SEGMENT = /^(?:[a-zA-Z][a-zA-Z0-9]*|[0-9]+)$/;
const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/g;

interface Leaf {
  key: string;
  value: unknown;
}

// A text in the forms a count takes is one leaf, its forms keyed by plural categories.
function leaves(node: unknown, prefix: string[] = []): Leaf[] {
  if (typeof node !== 'object' || node === null || Array.isArray(node) || isPluralGroup(node)) return [{ key: prefix.join('.'), value: node }];
  return Object.entries(node).flatMap(([segment, child]) => leaves(child, [...prefix, segment]));
}

function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((match) => match[1] ?? ''))].sort();
}

/** A text as the English table has it: its one form, or the forms a count takes. */
type Reference = string | PluralGroup;

function textFaults(key: string, value: string): string[] {
  const faults: string[] = [];
  if (/[\n\r]/.test(value)) faults.push(`${key}: line break`);
  if (/<\/?[a-zA-Z][^>]*>/.test(value)) faults.push(`${key}: markup`);
  if (value.replace(PLACEHOLDER, '').includes('{{')) faults.push(`${key}: malformed placeholder`);
  return faults;
}

/** The categories the locale's plural rules choose among, in a stable order. */
function categoriesOf(code: string): string[] {
  return [...new Intl.PluralRules(code).resolvedOptions().pluralCategories].sort();
}

// The faults a table can carry, as messages; an empty list is a sound table.
function faultsOf(table: unknown, english: ReadonlyMap<string, Reference>, code = 'en'): string[] {
  const faults: string[] = [];
  for (const { key, value } of leaves(table)) {
    const segments = key.split('.');
    const reference = english.get(key);
    const shape = typeof reference === 'object' ? reference.other : reference;
    if (isPluralGroup(value)) {
      // Every form the locale's rules can choose and every form English has (a language that does
      // not inflect for number still says each English text), and no other; the `other` form with
      // the placeholders of English, each other form with them or without the count.
      const forms = Object.keys(value).sort();
      const wantedForms = [...new Set([...categoriesOf(code), ...(typeof reference === 'object' ? Object.keys(reference) : [])])].sort();
      if (forms.join() !== wantedForms.join()) faults.push(`${key}: forms ${forms.join(' ')} for ${wantedForms.join(' ')}`);
      if (reference !== undefined && typeof reference !== 'object') faults.push(`${key}: in forms where English has one text`);
      for (const [form, text] of Object.entries(value)) {
        faults.push(...textFaults(`${key}.${form}`, text));
        if (shape === undefined) continue;
        const wanted = placeholders(shape);
        const given = placeholders(text);
        const fits = form === 'other' ? given.join() === wanted.join() : given.join() === wanted.join() || given.join() === wanted.filter((name) => name !== 'count').join();
        if (!fits) faults.push(`${key}.${form}: placeholders differ from English`);
      }
    } else if (typeof value !== 'string') faults.push(`${key}: not a text`);
    else {
      faults.push(...textFaults(key, value));
      if (typeof reference === 'object') faults.push(`${key}: one text where English has forms`);
    }
    if (segments.length < 2 || segments.length > 5) faults.push(`${key}: depth ${segments.length}`);
    if (!segments.every((segment, i) => (i === segments.length - 1 ? LEAF_SEGMENT : SEGMENT).test(segment)))
      faults.push(`${key}: segment not lower camel case`);
    if (reference === undefined) faults.push(`${key}: not in English`);
    else if (typeof value === 'string' && shape !== undefined && placeholders(value).join() !== placeholders(shape).join())
      faults.push(`${key}: placeholders differ from English`);
  }
  return faults;
}

function missingKeys(table: unknown, english: ReadonlyMap<string, Reference>): string[] {
  const present = new Set(table === undefined ? [] : leaves(table).map(({ key }) => key));
  return [...english.keys()].filter((key) => !present.has(key));
}

const englishTable = tables.get('en');
const englishTexts = new Map<string, Reference>(
  leaves(englishTable).flatMap(({ key, value }) => (typeof value === 'string' || isPluralGroup(value) ? [[key, value] as const] : [])),
);

describe('locale tables', () => {
  it('has exactly one table per locale', () => {
    expect([...tables.keys()].sort()).toEqual([...LOCALES].sort());
  });

  it('holds the error texts in English', () => {
    expect(englishTexts.get('errors.network')).toBe(
      'We could not reach Orvantance Pellit. Check your connection and try again.',
    );
    expect(englishTexts.get('errors.server')).toBe('Something went wrong on our side. Please try again in a moment.');
    expect(englishTexts.get('errors.generic')).toBe('Something went wrong. Please try again.');
    expect(englishTexts.get('errors.noPlayer')).toBe(
      'Those details are right, but there is no player account behind them yet.',
    );
  });

  it.each([...LOCALES])('%s: only English keys, the same placeholders, well-formed texts', (code) => {
    expect(faultsOf(tables.get(code), englishTexts, code)).toEqual([]);
  });

  // Every table is complete: a text missing in a table would show English in the middle of it.
  it.each([...LOCALES])('%s: every English key', (code) => {
    expect(missingKeys(tables.get(code), englishTexts)).toEqual([]);
  });

  it('names the keys a table lacks', () => {
    const reference = new Map([
      ['app.t.a', 'Hello {{name}}'],
      ['app.t.b', 'Bye'],
      ['errors.x', 'X'],
    ]);
    expect(missingKeys({ app: { t: { a: 'Hallo {{name}}' } } }, reference)).toEqual(['app.t.b', 'errors.x']);
    expect(missingKeys(undefined, reference)).toEqual(['app.t.a', 'app.t.b', 'errors.x']);
  });

  it.each([
    ['a key English lacks', { errors: { typo: 'x' } }, ['errors.typo: not in English']],
    ['a placeholder dropped', { app: { t: { a: 'Hi' } } }, ['app.t.a: placeholders differ from English']],
    ['a placeholder renamed', { app: { t: { a: 'Hi {{nom}}' } } }, ['app.t.a: placeholders differ from English']],
    ['a list instead of a text', { app: { t: { a: ['Hi'] } } }, ['app.t.a: not a text']],
    ['a line break', { app: { t: { a: 'Hi\n{{name}}' } } }, ['app.t.a: line break']],
    ['markup', { app: { t: { a: '<b>Hi</b> {{name}}' } } }, ['app.t.a: markup']],
    ['a spaced placeholder', { app: { t: { a: 'Hi {{ name }}' } } }, ['app.t.a: malformed placeholder', 'app.t.a: placeholders differ from English']],
  ])('catches %s', (_case, table, expected) => {
    const reference = new Map([['app.t.a', 'Hello {{name}}'], ...englishTexts]);
    expect(faultsOf(table, reference)).toEqual(expected);
  });

  describe('texts in the forms a count takes', () => {
    const reference = new Map<string, Reference>([['app.t.n', { one: '{{count}} member of {{circle}}', other: '{{count}} members of {{circle}}' }]]);
    it.each([
      ['the forms of the locale', 'ru', { one: '{{count}} участник {{circle}}', few: '{{count}} участника {{circle}}', many: '{{count}} участников {{circle}}', other: '{{count}} участника {{circle}}' }, []],
      ['a form without the count', 'ar', { zero: 'لا أعضاء في {{circle}}', one: 'عضو واحد في {{circle}}', two: 'عضوان في {{circle}}', few: '{{count}} أعضاء في {{circle}}', many: '{{count}} عضوًا في {{circle}}', other: '{{count}} عضو في {{circle}}' }, []],
      ['each English form in a locale of one form', 'ja', { one: '{{circle}}のメンバー{{count}}人', other: '{{circle}}のメンバー{{count}}人' }, []],
      ['only its own form in a locale of one form', 'ja', { other: '{{circle}}のメンバー{{count}}人' }, ['app.t.n: forms other for one other']],
      ['a form the locale lacks', 'ru', { one: '{{count}} участник {{circle}}', other: '{{count}} участника {{circle}}' }, ['app.t.n: forms one other for few many one other']],
      ['a form of no plural rule', 'en', { one: 'x {{count}} {{circle}}', other: '{{count}} {{circle}}', plenty: '{{count}} {{circle}}' }, ['app.t.n.one: not in English', 'app.t.n.other: not in English', 'app.t.n.plenty: not in English']],
      ['a form that drops another placeholder', 'en', { one: 'One member', other: '{{count}} members of {{circle}}' }, ['app.t.n.one: placeholders differ from English']],
      ['an other form without the count', 'en', { one: '{{count}} member of {{circle}}', other: 'Members of {{circle}}' }, ['app.t.n.other: placeholders differ from English']],
      ['one text for forms', 'en', '{{count}} members of {{circle}}', ['app.t.n: one text where English has forms']],
    ])('%s', (_case, code, value, expected) => {
      expect(faultsOf({ app: { t: { n: value } } }, reference, code)).toEqual(expected);
    });

    it('catches forms where English has one text', () => {
      expect(faultsOf({ app: { t: { a: { one: 'Hi {{name}}', other: 'Hi {{name}}' } } } }, new Map([['app.t.a', 'Hello {{name}}']]))).toEqual(['app.t.a: in forms where English has one text']);
    });
  });

  it('catches keys of the wrong shape in English itself', () => {
    const shapes = { top: 'x', app: { Tabs: { a: 'x' }, a: { b: { c: { d: { e: 'x' } } } }, levels: { Low: 'x', 'Lo-w': 'x' } } };
    expect(faultsOf(shapes, new Map(leaves(shapes).map(({ key }) => [key, 'x'])))).toEqual([
      'top: depth 1',
      'app.Tabs.a: segment not lower camel case',
      'app.a.b.c.d.e: depth 6',
      'app.levels.Lo-w: segment not lower camel case',
    ]);
  });
});
