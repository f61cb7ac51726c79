import type { OptimisationResult, TermKind, TermNameRecord, TermSummary } from '../api/terms.ts';
import type { ScopeTerm, ScopeTermEntry } from '../api/orvantanceRecords.ts';
import type { TextOf } from '../orvantance/words.ts';

// The rules of the vocabulary screens, as plain functions over plain data.

export type Direction = NonNullable<ScopeTerm['direction']>;
export const DIRECTIONS: readonly Direction[] = ['Offer', 'Need', 'Both'];
export const WEIGHTS = [1, 2, 3] as const;

/** The text a search is made for; null while it is too short to search. */
export function searchText(text: string): string | null {
  const trimmed = text.trim();
  return trimmed.length >= 2 ? trimmed : null;
}

/** Whether a result is the typed term itself (by its name or its English name, in any case). */
export function matchesExactly(result: Pick<TermSummary, 'name' | 'englishName'>, text: string): boolean {
  const wanted = text.trim().toLowerCase();
  return result.name.toLowerCase() === wanted || result.englishName.toLowerCase() === wanted;
}

export function hasExactMatch(results: readonly TermSummary[], text: string): boolean {
  return results.some((result) => matchesExactly(result, text));
}

const languagePart = (locale: string): string => locale.split('-')[0] ?? '';

/** A name is in the member's language when the locales are equal, or one has no region and is the other's language. */
export function isMemberLanguage(nameLocale: string, locale: string): boolean {
  const a = nameLocale.toLowerCase();
  const b = locale.toLowerCase();
  if (a === b) return true;
  if (!a.includes('-')) return a === languagePart(b);
  if (!b.includes('-')) return b === languagePart(a);
  return false;
}

/** The name a term is headed by: primary in the member's language, else first of those, else primary of all, else first. */
export function headingName(names: readonly TermNameRecord[], locale: string): TermNameRecord | null {
  const own = names.filter((n) => isMemberLanguage(n.locale, locale));
  return own.find((n) => n.isPrimary) ?? own[0] ?? names.find((n) => n.isPrimary) ?? names[0] ?? null;
}

/** The names in the member's language other than the heading. */
export function otherNames(names: readonly TermNameRecord[], locale: string): TermNameRecord[] {
  const heading = headingName(names, locale);
  return names.filter((n) => n !== heading && isMemberLanguage(n.locale, locale));
}

/** The name a term goes by: in the member's language, else in English; empty when it came with neither. */
export function termTitle(term: Pick<TermSummary, 'name' | 'englishName'>): string {
  return term.name || term.englishName;
}

/** The English name as an aside, only where it differs from the shown one. */
export function englishAside(term: Pick<TermSummary, 'name' | 'englishName'>): string | null {
  return term.englishName !== '' && term.englishName !== termTitle(term) ? term.englishName : null;
}

// ---- a scope's list ----

export function directionOf(entry: Pick<ScopeTerm, 'direction'>): Direction {
  return entry.direction ?? 'Both';
}

export function weightOf(entry: Pick<ScopeTerm, 'weight'>): number {
  return entry.weight ?? 1;
}

/** The entry that adds a term: a skill offered and needed, an interest of weight 1. */
export function addEntry(kind: TermKind, termId: string): ScopeTermEntry {
  return kind === 'Skill' ? { termId, mode: 'Add', direction: 'Both' } : { termId, mode: 'Add', weight: 1 };
}

export function directionEntry(termId: string, direction: Direction): ScopeTermEntry {
  return { termId, mode: 'Add', direction };
}

export function weightEntry(termId: string, weight: number): ScopeTermEntry {
  return { termId, mode: 'Add', weight };
}

/** The listed terms above an entry, in the order of its ancestors. */
export function listedAbove(entry: ScopeTerm, list: readonly ScopeTerm[]): ScopeTerm[] {
  return entry.ancestors.flatMap((id) => list.filter((other) => other.termId === id).slice(0, 1));
}

/** The listed terms below an entry, in list order. */
export function listedBelow(entry: ScopeTerm, list: readonly ScopeTerm[]): ScopeTerm[] {
  return list.filter((other) => other.termId !== entry.termId && other.ancestors.includes(entry.termId));
}

/** Removes an entry alone, or with every listed term below it (the entry first). */
export function removeEntries(entry: ScopeTerm, list: readonly ScopeTerm[], withBelow: boolean): ScopeTermEntry[] {
  const below = withBelow ? listedBelow(entry, list) : [];
  return [entry, ...below].map((e) => ({ termId: e.termId, mode: 'Remove' }));
}

// ---- the vocabulary browser ----

/** The caption under "Optimize", before and after a result. */
export function optimisationCaption(result: OptimisationResult | null, t: TextOf): string {
  if (result === null) return t('app.orvantance.terms.optimizeHint');
  if (result.failed) return t('app.orvantance.terms.optimizeFailed');
  if (result.called) {
    // Each count in the form its own number takes.
    return t('app.orvantance.terms.optimizeDone', {
      reviewed: t('app.orvantance.terms.optimizeReviewed', { count: result.reviewed }),
      parents: t('app.orvantance.terms.optimizeGroupings', { count: result.parentsCreated }),
      links: t('app.orvantance.terms.optimizeLinks', { count: result.linksAdded }),
      names: t('app.orvantance.terms.optimizeNames', { count: result.namesAdded }),
    });
  }
  return t('app.orvantance.terms.optimizeNothing');
}
