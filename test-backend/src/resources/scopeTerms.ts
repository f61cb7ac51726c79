import { authFor } from '../auth.ts';
import { HttpError } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { jsonBody, numberField, requiredText, textField, type Fields } from './fields.ts';
import { oneOf, orvantanceScopesFor, type ResolvedScope } from './orvantanceScopes.ts';
import type { Resource } from './resource.ts';
import { TERM_KINDS, vocabularyFor, type ListEntry, type ScopeList, type TermKind } from './terms.ts';

const DIRECTIONS = ['Offer', 'Need', 'Both'] as const;
const MODES = ['Add', 'Remove'];
const MAX_ENTRIES = 100;

export interface ResolvedEntry extends ListEntry {
  inherited: boolean;
}

export interface ScopeTermLists {
  /** The scope's own entries, then those it inherits that it neither lists nor removed. */
  resolved(chain: readonly string[], kind: TermKind): ResolvedEntry[];
}

const listKey = (kind: TermKind, scopeKey: string): string => `${kind}|${scopeKey}`;

export function scopeTermsFor(store: MemoryStore): ScopeTermLists {
  const { state } = vocabularyFor(store);
  return {
    resolved(chain, kind) {
      const out: ResolvedEntry[] = [];
      const seen = new Set<string>();
      const [own, ...rest] = chain;
      const hidden = state().lists.get(listKey(kind, own ?? ''))?.hidden ?? new Set<string>();
      for (const [index, scopeKey] of [own, ...rest].entries()) {
        const list = state().lists.get(listKey(kind, scopeKey ?? ''));
        for (const entry of list?.entries ?? []) {
          if (seen.has(entry.termId) || (index > 0 && hidden.has(entry.termId))) continue;
          seen.add(entry.termId);
          out.push({ ...entry, inherited: index > 0 });
        }
      }
      return out;
    },
  };
}

/**
 * The skills and interests a member lists per scope. A scope shows its own entries and
 * those of the scopes it falls back to (marked inherited); removing an inherited entry
 * hides it in this scope only, and adding one makes it the scope's own. An `Add` of a listed
 * term changes its direction (skills) or weight (interests, 1 to 3).
 */
export const scopeTerms: Resource = (router, store) => {
  const auth = authFor(store);
  const { resolve } = orvantanceScopesFor(store);
  const vocabulary = vocabularyFor(store);
  const lists = scopeTermsFor(store);
  const { state } = vocabulary;

  const kindOf = (value: string | undefined): TermKind => oneOf(value, TERM_KINDS, 'kind') as TermKind;

  function view(scope: ResolvedScope, kind: TermKind, locale: string) {
    const shown = (entries: readonly ResolvedEntry[]) =>
      entries.flatMap((entry) => {
        const term = vocabulary.find(entry.termId);
        if (!term) return [];
        const { inherited, termId, direction, weight } = entry;
        return [
          {
            termId,
            name: vocabulary.nameIn(term, locale),
            englishName: vocabulary.englishName(term),
            ancestors: vocabulary.ancestors(term),
            inherited,
            sharedCount: vocabulary.memberCount(termId),
            ...(kind === 'Skill' ? { direction: direction ?? 'Both' } : { weight: weight ?? 1 }),
          },
        ];
      });
    const resolved = lists.resolved(scope.chain, kind);
    return { resolved: shown(resolved), own: shown(resolved.filter((e) => !e.inherited)) };
  }

  function ownList(playerId: string, kind: TermKind, scope: ResolvedScope): ScopeList {
    const key = listKey(kind, scope.chain[0] as string);
    let list = state().lists.get(key);
    if (!list) {
      list = { playerId, entries: [], hidden: new Set() };
      state().lists.set(key, list);
    }
    return list;
  }

  function apply(list: ScopeList, kind: TermKind, raw: unknown): void {
    if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) throw new HttpError(400, 'An entry is an object.', 'invalid_field');
    const entry = raw as Fields;
    const termId = requiredText(entry, 'termId');
    vocabulary.get(termId, kind);
    const mode = oneOf(textField(entry, 'mode'), MODES, 'mode');
    const index = list.entries.findIndex((e) => e.termId === termId);
    if (mode === 'Remove') {
      if (index >= 0) list.entries.splice(index, 1);
      list.hidden.add(termId);
      return;
    }
    const next: ListEntry = { termId };
    if (kind === 'Skill') next.direction = oneOf(textField(entry, 'direction') ?? 'Both', DIRECTIONS, 'direction') as ListEntry['direction'];
    else {
      const weight = numberField(entry, 'weight') ?? 1;
      if (![1, 2, 3].includes(weight)) throw new HttpError(400, 'weight is 1, 2 or 3.', 'invalid_field');
      next.weight = weight;
    }
    list.hidden.delete(termId);
    if (index >= 0) list.entries[index] = next;
    else list.entries.push(next);
  }

  router
    .add('GET', '/api/mobile/orvantance/terms', (ctx) => {
      const player = auth.requireToken(ctx);
      const scope = resolve(player, ctx.query.get('scopeKind') ?? undefined, ctx.query.get('scopeId') ?? undefined);
      return { status: 200, body: view(scope, kindOf(ctx.query.get('kind') ?? undefined), ctx.query.get('locale') ?? 'en') };
    })
    .add('PUT', '/api/mobile/orvantance/terms', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const scope = resolve(player, textField(body, 'scopeKind'), textField(body, 'scopeId'));
      const kind = kindOf(textField(body, 'kind'));
      const entries = body.entries;
      if (!Array.isArray(entries) || entries.length === 0 || entries.length > MAX_ENTRIES) {
        throw new HttpError(400, `entries is a list of 1 to ${MAX_ENTRIES}.`, 'invalid_field');
      }
      const list = ownList(player.playerId, kind, scope);
      // All or nothing: a bad entry leaves the list as it was.
      const draft: ScopeList = { ...list, entries: [...list.entries], hidden: new Set(list.hidden) };
      for (const entry of entries) apply(draft, kind, entry);
      list.entries = draft.entries;
      list.hidden = draft.hidden;
      return { status: 200, body: view(scope, kind, textField(body, 'locale') ?? 'en') };
    });
};
