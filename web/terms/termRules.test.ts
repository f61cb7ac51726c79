import { describe, expect, it } from 'vitest';
import type { ScopeTerm } from '../api/orvantanceRecords.ts';
import { loadTable } from '../i18n/tables.ts';
import { translateIn, type TranslationParams } from '../i18n/translate.ts';
import type { OptimisationResult, TermNameRecord } from '../api/terms.ts';
import {
  addEntry,
  directionOf,
  hasExactMatch,
  headingName,
  isMemberLanguage,
  listedAbove,
  listedBelow,
  optimisationCaption,
  otherNames,
  removeEntries,
  searchText,
  weightOf,
} from './termRules.ts';

const t = (key: string, params?: Record<string, unknown>) => (params ? `${key} ${JSON.stringify(params)}` : key);

describe('names in the member language', () => {
  it.each([
    ['pt', 'pt-BR', true],
    ['pt-BR', 'pt-BR', true],
    ['PT-br', 'pt-BR', true],
    ['pt-PT', 'pt-BR', false],
    ['pt-BR', 'pt', true],
    ['en', 'pt-BR', false],
    ['ptx', 'pt', false],
  ])('%s for %s: %s', (nameLocale, locale, expected) => {
    expect(isMemberLanguage(nameLocale, locale)).toBe(expected);
  });

  const name = (id: string, locale: string, isPrimary = false): TermNameRecord => ({ id, name: id, locale, isPrimary });

  it.each<[string, TermNameRecord[], string, string | null, string[]]>([
    ['the primary one of the language', [name('a', 'pt'), name('b', 'pt-BR', true), name('c', 'en', true)], 'pt-BR', 'b', ['a']],
    ['else the first of the language', [name('x', 'en', true), name('a', 'pt'), name('b', 'pt-BR')], 'pt-BR', 'a', ['b']],
    ['else the primary of all, listing no others', [name('p', 'pt-PT'), name('e', 'en', true)], 'pt-BR', 'e', []],
    ['else the first of all', [name('d', 'de'), name('f', 'fr')], 'pt-BR', 'd', []],
    ['nothing without names', [], 'en', null, []],
  ])('heading: %s', (_, names, locale, heading, others) => {
    expect(headingName(names, locale)?.id ?? null).toBe(heading);
    expect(otherNames(names, locale).map((n) => n.id)).toEqual(others);
  });
});

describe('searching', () => {
  it.each([
    ['g', null],
    [' g ', null],
    ['gu', 'gu'],
    ['  Guitar ', 'Guitar'],
  ])('%j searches %j', (text, expected) => {
    expect(searchText(text)).toBe(expected);
  });

  it('counts an English name in another case as an exact match', () => {
    const results = [{ id: '1', name: 'Gitarre', englishName: 'Guitar', memberCount: 0, childCount: 0 }];
    expect(hasExactMatch(results, ' guitar ')).toBe(true);
    expect(hasExactMatch(results, 'GITARRE')).toBe(true);
    expect(hasExactMatch(results, 'guit')).toBe(false);
  });
});

describe('a scope list', () => {
  const entry = (termId: string, ancestors: string[] = [], extra: Partial<ScopeTerm> = {}): ScopeTerm => ({
    termId,
    name: termId,
    englishName: termId,
    ancestors,
    inherited: false,
    sharedCount: 1,
    ...extra,
  });
  // music > strings > guitar; drums under music; "craft" is above woodwork but not listed.
  const list = [entry('guitar', ['strings', 'music']), entry('music'), entry('woodwork', ['craft']), entry('strings', ['music']), entry('drums', ['music'])];

  it('names the listed terms above in the order of the ancestors, and the listed ones below in list order', () => {
    expect(listedAbove(list[0] as ScopeTerm, list).map((e) => e.termId)).toEqual(['strings', 'music']);
    expect(listedAbove(list[2] as ScopeTerm, list)).toEqual([]);
    expect(listedBelow(list[1] as ScopeTerm, list).map((e) => e.termId)).toEqual(['guitar', 'strings', 'drums']);
  });

  it('removes a term alone or with everything below it, the term first', () => {
    const music = list[1] as ScopeTerm;
    expect(removeEntries(music, list, false)).toEqual([{ termId: 'music', mode: 'Remove' }]);
    expect(removeEntries(music, list, true).map((e) => e.termId)).toEqual(['music', 'guitar', 'strings', 'drums']);
  });

  it('reads a missing direction as Both and a missing weight as 1, and adds with those', () => {
    expect(directionOf(entry('a'))).toBe('Both');
    expect(directionOf(entry('a', [], { direction: 'Need' }))).toBe('Need');
    expect(weightOf(entry('a'))).toBe(1);
    expect(weightOf(entry('a', [], { weight: 3 }))).toBe(3);
    expect(addEntry('Skill', 'x')).toEqual({ termId: 'x', mode: 'Add', direction: 'Both' });
    expect(addEntry('Interest', 'x')).toEqual({ termId: 'x', mode: 'Add', weight: 1 });
  });
});

describe('the optimisation caption', () => {
  const result = (init: Partial<OptimisationResult>): OptimisationResult => ({
    failed: false,
    called: false,
    reviewed: 0,
    parentsCreated: 0,
    linksAdded: 0,
    namesAdded: 0,
    ...init,
  });
  it.each<[string, OptimisationResult | null, string]>([
    ['before any result', null, 'app.orvantance.terms.optimizeHint'],
    ['failed, whatever else it says', result({ failed: true, called: true }), 'app.orvantance.terms.optimizeFailed'],
    ['nothing called', result({}), 'app.orvantance.terms.optimizeNothing'],
    [
      'called',
      result({ called: true, reviewed: 4, parentsCreated: 1, linksAdded: 2, namesAdded: 3 }),
      'app.orvantance.terms.optimizeDone {"reviewed":"app.orvantance.terms.optimizeReviewed {\\"count\\":4}","parents":"app.orvantance.terms.optimizeGroupings {\\"count\\":1}","links":"app.orvantance.terms.optimizeLinks {\\"count\\":2}","names":"app.orvantance.terms.optimizeNames {\\"count\\":3}"}',
    ],
  ])('%s', (_, value, expected) => {
    expect(optimisationCaption(value, t)).toBe(expected);
  });

  it('writes each count of a result in the form its number takes', async () => {
    await loadTable('en');
    const english = (key: string, params?: TranslationParams) => translateIn('en', key, params);
    expect(optimisationCaption(result({ called: true, reviewed: 1, parentsCreated: 1, linksAdded: 2, namesAdded: 0 }), english)).toBe(
      '1 reviewed, 1 grouping added, 2 connections drawn, 0 names added.',
    );
  });
});
