import { describe, expect, it } from 'vitest';
import { LOCALES } from './locales.ts';
import type { Table } from './tables.ts';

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

function leaves(node: unknown, prefix: string[] = []): Leaf[] {
  if (typeof node !== 'object' || node === null || Array.isArray(node)) return [{ key: prefix.join('.'), value: node }];
  return Object.entries(node).flatMap(([segment, child]) => leaves(child, [...prefix, segment]));
}

function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((match) => match[1] ?? ''))].sort();
}

// The faults a table can carry, as messages; an empty list is a sound table.
function faultsOf(table: unknown, english: ReadonlyMap<string, string>): string[] {
  const faults: string[] = [];
  for (const { key, value } of leaves(table)) {
    const segments = key.split('.');
    if (typeof value !== 'string') faults.push(`${key}: not a text`);
    else {
      if (/[\n\r]/.test(value)) faults.push(`${key}: line break`);
      if (/<\/?[a-zA-Z][^>]*>/.test(value)) faults.push(`${key}: markup`);
      if (value.replace(PLACEHOLDER, '').includes('{{')) faults.push(`${key}: malformed placeholder`);
    }
    if (segments.length < 2 || segments.length > 5) faults.push(`${key}: depth ${segments.length}`);
    if (!segments.every((segment, i) => (i === segments.length - 1 ? LEAF_SEGMENT : SEGMENT).test(segment)))
      faults.push(`${key}: segment not lower camel case`);
    const reference = english.get(key);
    if (reference === undefined) faults.push(`${key}: not in English`);
    else if (typeof value === 'string' && placeholders(value).join() !== placeholders(reference).join())
      faults.push(`${key}: placeholders differ from English`);
  }
  return faults;
}

function missingKeys(table: unknown, english: ReadonlyMap<string, string>): string[] {
  const present = new Set(table === undefined ? [] : leaves(table).map(({ key }) => key));
  return [...english.keys()].filter((key) => !present.has(key));
}

const englishTable = tables.get('en');
const englishTexts = new Map(
  leaves(englishTable).flatMap(({ key, value }) => (typeof value === 'string' ? [[key, value] as const] : [])),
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
    expect(faultsOf(tables.get(code), englishTexts)).toEqual([]);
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
