import {
  normaliseScopeTerms,
  readMatch,
  readReading,
  readScopeTerms,
  readSeparationStats,
  readSettings,
  type EngineReading,
  type OrvantanceMatch,
  type OrvantanceScope,
  type ScopeSettings,
  type ScopeTermEntry,
  type ScopeTerms,
  type SeparationStats,
  type TermKind,
} from './orvantanceRecords.ts';
import { answerAbout, answerOf } from './answer.ts';
import { page, withQuery, type Page } from './query.ts';
import { apiPath, request } from './request.ts';

export * from './orvantanceRecords.ts';

// The matching resource, one function per endpoint. Every id goes into the path through the
// path-segment helper: ids come from page addresses and notifications. An answer that should
// be one record and is none fails as unreadable: read as an empty record, it would wipe the
// shown settings or stand as a match without an id.

const BASE = '/api/mobile/orvantance';

interface Authorised {
  token: string;
}

/** The settings and statistics calls name a scope by `scope` and `id`; the Member scope sends no id. */
function scopeQuery(scope: OrvantanceScope): Record<string, string | undefined> {
  const withId = scope.scopeKind !== 'Member' && scope.scopeId !== '';
  return { scope: scope.scopeKind, id: withId ? scope.scopeId : undefined };
}

/** One partial change of a scope's settings: exactly one of these fields. */
export type SettingsChange =
  | { threshold: string }
  | { notifyLevel: string }
  | { nearbyStrangers: boolean }
  | { engines: [EngineChange] };

export interface EngineChange {
  key: string;
  state: string;
  notifyLevel?: string;
  showPath?: boolean;
  facets?: string;
}

// A match without its id could not be opened, answered or revealed.
function matchOf(answer: unknown): OrvantanceMatch {
  const match = readMatch(answer);
  return answerOf(readMatch, match !== null && match.id !== '' ? answer : null, 'a match');
}

export async function fetchOrvantanceSettings({ token, scope }: Authorised & { scope: OrvantanceScope }): Promise<ScopeSettings> {
  return answerOf(readSettings, await request(withQuery(`${BASE}/settings`, scopeQuery(scope)), { token }), 'the matching settings');
}

export async function saveOrvantanceSettings({
  token,
  scope,
  change,
}: Authorised & { scope: OrvantanceScope; change: SettingsChange }): Promise<ScopeSettings> {
  const body = { scopeKind: scope.scopeKind, scopeId: scope.scopeId, ...change };
  return answerOf(readSettings, await request(`${BASE}/settings`, { method: 'PUT', token, body }), 'the matching settings');
}

/** The engine catalogue, as the backend sends it. */
export async function fetchOrvantanceEngines({ token }: Authorised): Promise<unknown> {
  return request(`${BASE}/engines`, { token });
}

export async function fetchSeparationStats({ token, scope }: Authorised & { scope: OrvantanceScope }): Promise<SeparationStats> {
  return answerOf(readSeparationStats, await request(withQuery(`${BASE}/separation/stats`, scopeQuery(scope)), { token }), 'the separation statistics');
}

export async function fetchOrvantances({
  token,
  engine,
  after,
  limit,
}: Authorised & { engine?: string; after?: string; limit?: number }): Promise<Page<OrvantanceMatch>> {
  return page(readMatch)(await request(withQuery(BASE, { engine, after, limit }), { token }));
}

export async function fetchOrvantance({ token, id }: Authorised & { id: string }): Promise<OrvantanceMatch> {
  return answerAbout(readMatch, await request(apiPath`/api/mobile/orvantance/${id}`, { token }), 'a match', id);
}

export async function answerOrvantance({
  token,
  id,
  yes,
  identityIds = [],
  allIdentities = false,
}: Authorised & { id: string; yes: boolean; identityIds?: string[]; allIdentities?: boolean }): Promise<OrvantanceMatch> {
  const body = { yes, identityIds, allIdentities };
  return answerAbout(readMatch, await request(apiPath`/api/mobile/orvantance/${id}/answer`, { method: 'POST', token, body }), 'a match', id);
}

export async function revealOrvantance({ token, id }: Authorised & { id: string }): Promise<OrvantanceMatch> {
  return answerAbout(readMatch, await request(apiPath`/api/mobile/orvantance/${id}/reveal`, { method: 'POST', token }), 'a match', id);
}

/** Compares the member with an accepted connection; the answer is a match record. */
export async function compareConnection({ token, connectionId }: Authorised & { connectionId: string }): Promise<OrvantanceMatch> {
  return matchOf(await request(apiPath`/api/mobile/connections/${connectionId}/compare`, { method: 'POST', token }));
}

export async function fetchEngineReading({
  token,
  key,
  date,
  signal,
}: Authorised & { key: string; date?: string; signal?: AbortSignal }): Promise<EngineReading> {
  const path = withQuery(apiPath`/api/mobile/orvantance/engines/${key}/reading`, { date });
  return answerOf(readReading, await request(path, { token, ...(signal ? { signal } : {}) }), 'a reading');
}

export interface ScopeTermsQuery {
  scope: OrvantanceScope;
  kind: TermKind;
  locale: string;
}

export async function fetchScopeTerms({ token, scope, kind, locale }: Authorised & ScopeTermsQuery): Promise<ScopeTerms> {
  const path = withQuery(`${BASE}/terms`, { scopeKind: scope.scopeKind, scopeId: scope.scopeId, kind, locale });
  return normaliseScopeTerms(answerOf(readScopeTerms, await request(path, { token }), 'a terms list'));
}

export async function saveScopeTerms({
  token,
  scope,
  kind,
  locale,
  entries,
}: Authorised & ScopeTermsQuery & { entries: ScopeTermEntry[] }): Promise<ScopeTerms> {
  const body = { scopeKind: scope.scopeKind, scopeId: scope.scopeId, kind, locale, entries };
  const saved = answerOf(readScopeTerms, await request(`${BASE}/terms`, { method: 'PUT', token, body }), 'a terms list');
  // Saved, but answered without the list: the list on screen would empty while the backend
  // holds it, so it is asked for again.
  if (saved.resolved === null) return fetchScopeTerms({ token, scope, kind, locale });
  return { resolved: saved.resolved, own: saved.own };
}
