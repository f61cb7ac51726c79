import { randomUUID } from 'node:crypto';
import { authFor } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { REPORT_REASONS } from './connections.ts';
import { jsonBody, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor } from './identities.ts';
import { oneOf } from './orvantanceScopes.ts';
import type { Resource } from './resource.ts';

export const TERM_KINDS = ['Skill', 'Interest'] as const;
export type TermKind = (typeof TERM_KINDS)[number];

const MAX_NAME = 80;
const MAX_TEXT = 2000;
const SEARCH_LIMIT = 20;

export interface TermName {
  id: string;
  name: string;
  locale: string;
  isPrimary: boolean;
}

export interface StoredTerm {
  id: string;
  kind: TermKind;
  names: TermName[];
  /** By locale. */
  descriptions: Map<string, string>;
  parents: Set<string>;
  lastReviewedUtc: string | null;
}

/** One entry of one scope's list. */
export interface ListEntry {
  termId: string;
  direction?: 'Offer' | 'Need' | 'Both';
  weight?: number;
}

/** A scope's own list of one kind; `hidden` are inherited terms removed in this scope. */
export interface ScopeList {
  playerId: string;
  entries: ListEntry[];
  hidden: Set<string>;
}

interface TermState {
  terms: Map<string, StoredTerm>;
  /** By `kind|scope key`. */
  lists: Map<string, ScopeList>;
  reports: Array<{ termId: string; reporterPlayerId: string; body: Fields; createdUtc: string }>;
}

export interface Vocabulary {
  state: () => TermState;
  find(id: string): StoredTerm | undefined;
  /** The term with that id, or 404. */
  get(id: string, kind?: TermKind): StoredTerm;
  create(kind: TermKind, name: string, locale: string, parentId?: string): StoredTerm;
  /** The name shown in a locale: one in the member's language, else the English one, else the primary one. */
  nameIn(term: StoredTerm, locale: string): string;
  englishName(term: StoredTerm): string;
  /** Every term above, nearest first, each once. */
  ancestors(term: StoredTerm): string[];
  children(term: StoredTerm): StoredTerm[];
  /** How many members list the term in any scope. */
  memberCount(termId: string): number;
  summary(term: StoredTerm, locale: string): Record<string, unknown>;
}

const language = (locale: string): string => locale.toLowerCase().split('-')[0] ?? '';

/** Same language: equal, or one has no region and equals the other's language. */
function inLanguage(nameLocale: string, locale: string): boolean {
  const a = nameLocale.toLowerCase();
  const b = locale.toLowerCase();
  if (a === b) return true;
  return (!a.includes('-') || !b.includes('-')) && language(a) === language(b);
}

function trimmedName(body: Fields, field = 'name'): string {
  const name = requiredText(body, field).trim();
  if (name.length > MAX_NAME) throw new HttpError(400, `A name holds at most ${MAX_NAME} characters.`, 'name_too_long');
  return name;
}

const vocabularies = new WeakMap<MemoryStore, Vocabulary>();

export function vocabularyFor(store: MemoryStore): Vocabulary {
  let found = vocabularies.get(store);
  if (found) return found;
  const state = store.slice<TermState>('terms', () => ({ terms: new Map(), lists: new Map(), reports: [] }));
  const primary = (term: StoredTerm): TermName | undefined => term.names.find((n) => n.isPrimary) ?? term.names[0];
  const vocabulary: Vocabulary = {
    state,
    find: (id) => state().terms.get(id),
    get(id, kind) {
      const term = state().terms.get(id);
      if (!term || (kind !== undefined && term.kind !== kind)) throw new HttpError(404, 'There is no such term.', 'term_not_found');
      return term;
    },
    create(kind, name, locale, parentId) {
      const parent = parentId === undefined ? undefined : vocabulary.get(parentId, kind);
      const term: StoredTerm = {
        id: randomUUID(),
        kind,
        names: [{ id: randomUUID(), name, locale, isPrimary: true }],
        descriptions: new Map(),
        parents: new Set(parent ? [parent.id] : []),
        lastReviewedUtc: null,
      };
      state().terms.set(term.id, term);
      return term;
    },
    nameIn(term, locale) {
      const own = term.names.filter((n) => inLanguage(n.locale, locale));
      const english = term.names.find((n) => language(n.locale) === 'en');
      return (own.find((n) => n.isPrimary) ?? own[0] ?? english ?? primary(term))?.name ?? '';
    },
    englishName(term) {
      return (term.names.find((n) => language(n.locale) === 'en') ?? primary(term))?.name ?? '';
    },
    ancestors(term) {
      const seen: string[] = [];
      let layer = [...term.parents];
      while (layer.length > 0) {
        const next: string[] = [];
        for (const id of layer) {
          if (seen.includes(id) || id === term.id) continue;
          seen.push(id);
          next.push(...(state().terms.get(id)?.parents ?? []));
        }
        layer = next;
      }
      return seen;
    },
    children: (term) => [...state().terms.values()].filter((t) => t.parents.has(term.id)),
    memberCount(termId) {
      const players = new Set<string>();
      for (const list of state().lists.values()) if (list.entries.some((e) => e.termId === termId)) players.add(list.playerId);
      return players.size;
    },
    summary(term, locale) {
      return {
        id: term.id,
        name: vocabulary.nameIn(term, locale),
        englishName: vocabulary.englishName(term),
        memberCount: vocabulary.memberCount(term.id),
        childCount: vocabulary.children(term).length,
      };
    },
  };
  vocabularies.set(store, vocabulary);
  return vocabulary;
}

/**
 * The shared vocabulary of skills and interests: terms with names per locale, a description
 * per locale, broader and narrower terms (no cycles), member counts from the scopes' lists,
 * an optimisation that marks unreviewed terms as reviewed, and reports. Tests seed terms with
 * POST /__control/terms {kind, names: [{name, locale?}], parentIds?, description?} (answer
 * {id}) and read the reports with GET /__control/terms/reports.
 */
export const terms: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const vocabulary = vocabularyFor(store);
  const { state } = vocabulary;

  const kindOf = (value: string | undefined): TermKind => oneOf(value, TERM_KINDS, 'kind') as TermKind;
  const localeOf = (value: string | undefined): string => (value === undefined || value.trim() === '' ? 'en' : value.trim());

  function detail(term: StoredTerm, locale: string) {
    const descriptions = [...term.descriptions];
    const description =
      descriptions.find(([l]) => inLanguage(l, locale)) ?? descriptions.find(([l]) => language(l) === 'en') ?? descriptions[0];
    return {
      id: term.id,
      kind: term.kind,
      names: term.names,
      description: description ? { text: description[1], locale: description[0] } : null,
      parents: [...term.parents].flatMap((id) => {
        const parent = state().terms.get(id);
        return parent ? [vocabulary.summary(parent, locale)] : [];
      }),
      children: vocabulary.children(term).map((child) => vocabulary.summary(child, locale)),
      memberCount: vocabulary.memberCount(term.id),
      lastReviewedUtc: term.lastReviewedUtc,
    };
  }

  function link(parent: StoredTerm, child: StoredTerm): void {
    if (parent.id === child.id) throw new HttpError(400, 'A term cannot be above itself.', 'invalid_link');
    if (parent.kind !== child.kind) throw new HttpError(400, 'Both terms must be of one kind.', 'invalid_link');
    if (vocabulary.ancestors(parent).includes(child.id)) throw new HttpError(409, 'That would put the term below itself.', 'term_cycle');
    child.parents.add(parent.id);
  }

  const linkedTerm = (body: Fields): StoredTerm => vocabulary.get(requiredText(body, 'termId'));

  router
    .add('GET', '/api/mobile/terms/search', (ctx) => {
      auth.requireToken(ctx);
      const kind = kindOf(ctx.query.get('kind') ?? undefined);
      const locale = localeOf(ctx.query.get('locale') ?? undefined);
      const q = (ctx.query.get('q') ?? '').trim().toLowerCase();
      if (q.length < 2) return { status: 200, body: [] };
      const found = [...state().terms.values()]
        .filter((t) => t.kind === kind && t.names.some((n) => n.name.toLowerCase().includes(q)))
        .map((t) => vocabulary.summary(t, locale))
        .sort((a, b) => {
          const exact = (s: Record<string, unknown>) => (String(s.name).toLowerCase() === q || String(s.englishName).toLowerCase() === q ? 0 : 1);
          return exact(a) - exact(b) || Number(b.memberCount) - Number(a.memberCount) || String(a.name).localeCompare(String(b.name));
        });
      return { status: 200, body: found.slice(0, SEARCH_LIMIT) };
    })
    .add('GET', '/api/mobile/terms/roots', (ctx) => {
      auth.requireToken(ctx);
      const kind = kindOf(ctx.query.get('kind') ?? undefined);
      const locale = localeOf(ctx.query.get('locale') ?? undefined);
      const roots = [...state().terms.values()].filter((t) => t.kind === kind && t.parents.size === 0);
      return { status: 200, body: roots.map((t) => vocabulary.summary(t, locale)) };
    })
    .add('POST', '/api/mobile/terms/optimize', (ctx) => {
      auth.requireToken(ctx);
      const kind = kindOf(textField(jsonBody(ctx), 'kind'));
      const unreviewed = [...state().terms.values()].filter((t) => t.kind === kind && t.lastReviewedUtc === null);
      const now = utcNow();
      for (const term of unreviewed) term.lastReviewedUtc = now;
      const body = { failed: false, called: unreviewed.length > 0, reviewed: unreviewed.length, parentsCreated: 0, linksAdded: 0, namesAdded: 0 };
      return { status: 200, body };
    })
    .add('POST', '/api/mobile/terms', (ctx) => {
      auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const term = vocabulary.create(kindOf(textField(body, 'kind')), trimmedName(body), localeOf(textField(body, 'locale')), textField(body, 'parentId'));
      return { status: 201, body: detail(term, localeOf(textField(body, 'locale'))) };
    })
    .add('GET', '/api/mobile/terms/:id', (ctx) => {
      auth.requireToken(ctx);
      return { status: 200, body: detail(vocabulary.get(ctx.params.id ?? ''), localeOf(ctx.query.get('locale') ?? undefined)) };
    })
    .add('GET', '/api/mobile/terms/:id/children', (ctx) => {
      auth.requireToken(ctx);
      const locale = localeOf(ctx.query.get('locale') ?? undefined);
      return { status: 200, body: vocabulary.children(vocabulary.get(ctx.params.id ?? '')).map((c) => vocabulary.summary(c, locale)) };
    })
    .add('PUT', '/api/mobile/terms/:id/description', (ctx) => {
      auth.requireToken(ctx);
      const term = vocabulary.get(ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const locale = localeOf(textField(body, 'locale'));
      const text = requiredText(body, 'text').trim();
      if (text.length > MAX_TEXT) throw new HttpError(400, `A description holds at most ${MAX_TEXT} characters.`, 'description_too_long');
      term.descriptions.set(locale, text);
      return { status: 200, body: detail(term, locale) };
    })
    .add('POST', '/api/mobile/terms/:id/parents', (ctx) => {
      auth.requireToken(ctx);
      const term = vocabulary.get(ctx.params.id ?? '');
      link(linkedTerm(jsonBody(ctx)), term);
      return { status: 200, body: detail(term, localeOf(ctx.query.get('locale') ?? undefined)) };
    })
    .add('POST', '/api/mobile/terms/:id/children', (ctx) => {
      auth.requireToken(ctx);
      const term = vocabulary.get(ctx.params.id ?? '');
      link(term, linkedTerm(jsonBody(ctx)));
      return { status: 200, body: detail(term, localeOf(ctx.query.get('locale') ?? undefined)) };
    })
    .add('POST', '/api/mobile/terms/:id/names', (ctx) => {
      auth.requireToken(ctx);
      const term = vocabulary.get(ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const locale = localeOf(textField(body, 'locale'));
      const name = trimmedName(body);
      if (!term.names.some((n) => n.locale === locale && n.name.toLowerCase() === name.toLowerCase())) {
        term.names.push({ id: randomUUID(), name, locale, isPrimary: false });
      }
      return { status: 200, body: detail(term, locale) };
    })
    .add('POST', '/api/mobile/terms/:id/report', (ctx) => {
      const player = auth.requireToken(ctx);
      const term = vocabulary.get(ctx.params.id ?? '');
      const body = jsonBody(ctx);
      oneOf(textField(body, 'reason'), REPORT_REASONS, 'reason');
      const details = textField(body, 'details');
      if (details !== undefined && details.length > MAX_TEXT) throw new HttpError(400, `Details hold at most ${MAX_TEXT} characters.`, 'details_too_long');
      const reporter = textField(body, 'reporterIdentityId');
      if (reporter !== undefined) identities.actingAs(player, reporter);
      state().reports.push({ termId: term.id, reporterPlayerId: player.playerId, body, createdUtc: utcNow() });
      return { status: 204 };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/terms`, (ctx) => {
      const body = jsonBody(ctx);
      const names = body.names;
      if (!Array.isArray(names) || names.length === 0) throw new HttpError(400, 'names is a non-empty list', 'invalid_control');
      const first = names[0] as Fields;
      const parentIds = Array.isArray(body.parentIds) ? (body.parentIds as string[]) : [];
      const term = vocabulary.create(kindOf(textField(body, 'kind')), trimmedName(first), localeOf(textField(first, 'locale')));
      for (const extra of names.slice(1) as Fields[]) {
        term.names.push({ id: randomUUID(), name: trimmedName(extra), locale: localeOf(textField(extra, 'locale')), isPrimary: extra.isPrimary === true });
      }
      for (const parentId of parentIds) link(vocabulary.get(parentId, term.kind), term);
      const description = textField(body, 'description');
      if (description !== undefined) term.descriptions.set('en', description);
      return { status: 200, body: { id: term.id } };
    })
    .add('GET', `${CONTROL_PREFIX}/terms/reports`, () => ({ status: 200, body: state().reports }));
};
