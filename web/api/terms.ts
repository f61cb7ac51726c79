import { fieldsOf, finiteOf, recordOf, recordsOf, recordsWithIds, textOf } from './answer.ts';
import type { TermKind } from './orvantanceRecords.ts';
import { withQuery } from './query.ts';
import type { ReportReason } from './reports.ts';
import { apiPath, request, utcInstantOrNull } from './request.ts';

export type { TermKind } from './orvantanceRecords.ts';

// The shared vocabulary of skills and interests, one function per endpoint. Term ids go into
// the path through the path-segment helper.

export const TERM_KINDS = ['Skill', 'Interest'] as const satisfies readonly TermKind[];

/** A term in a list: search results, top terms, parents and children. */
export interface TermSummary {
  id: string;
  /** In the asked locale. */
  name: string;
  englishName: string;
  memberCount: number;
  childCount: number;
}

export interface TermNameRecord {
  id: string;
  name: string;
  locale: string;
  isPrimary: boolean;
}

export interface TermDetail {
  id: string;
  kind: TermKind | string;
  names: TermNameRecord[];
  description: { text: string } | null;
  parents: TermSummary[];
  children: TermSummary[];
  memberCount: number;
  lastReviewedUtc: string | null;
}

export interface OptimisationResult {
  failed: boolean;
  /** The review ran. */
  called: boolean;
  reviewed: number;
  parentsCreated: number;
  linksAdded: number;
  namesAdded: number;
}

/** Limits of what a member types into the vocabulary. */
export const TermLimits = { searchFrom: 2, searchWaitMs: 300, description: 2000, name: 80, reportDetails: 2000 } as const;

interface Authorised {
  token: string;
}


export function normaliseTermSummary(raw: unknown): TermSummary {
  const f = fieldsOf(raw);
  return { id: textOf(f, 'id') ?? '', name: textOf(f, 'name') ?? '', englishName: textOf(f, 'englishName') ?? '', memberCount: finiteOf(f.memberCount) ?? 0, childCount: finiteOf(f.childCount) ?? 0 };
}

// The rows of a vocabulary list open their term: one row a term.
function summaries(raw: unknown): TermSummary[] {
  return recordsWithIds(raw).map(normaliseTermSummary);
}

export function normaliseTermDetail(raw: unknown): TermDetail {
  const f = recordOf(raw, 'a term');
  const description = fieldsOf(f.description);
  return {
    id: textOf(f, 'id') ?? '',
    kind: textOf(f, 'kind') ?? '',
    names: recordsWithIds(f.names).map((n) => ({
      id: textOf(n, 'id') ?? '',
      name: textOf(n, 'name') ?? '',
      locale: textOf(n, 'locale') ?? '',
      isPrimary: n.isPrimary === true,
    })),
    description: typeof description.text === 'string' ? { text: description.text } : null,
    parents: summaries(f.parents),
    children: summaries(f.children),
    memberCount: finiteOf(f.memberCount) ?? 0,
    lastReviewedUtc: utcInstantOrNull(textOf(f, 'lastReviewedUtc')),
  };
}

export async function searchTerms({
  token,
  kind,
  q,
  locale,
  signal,
}: Authorised & { kind: TermKind; q: string; locale: string; signal?: AbortSignal }): Promise<TermSummary[]> {
  return summaries(await request(withQuery('/api/mobile/terms/search', { kind, q, locale }), { token, ...(signal ? { signal } : {}) }));
}

export async function createTerm({
  token,
  kind,
  name,
  locale,
  parentId,
}: Authorised & { kind: TermKind; name: string; locale: string; parentId?: string }): Promise<TermDetail> {
  const body = { kind, name, locale, ...(parentId === undefined ? {} : { parentId }) };
  return normaliseTermDetail(await request('/api/mobile/terms', { method: 'POST', token, body }));
}

export async function fetchTerm({ token, id, locale }: Authorised & { id: string; locale: string }): Promise<TermDetail> {
  return normaliseTermDetail(await request(withQuery(apiPath`/api/mobile/terms/${id}`, { locale }), { token }));
}

export async function setTermDescription({ token, id, locale, text: description }: Authorised & { id: string; locale: string; text: string }): Promise<TermDetail> {
  const body = { locale, text: description };
  return normaliseTermDetail(await request(apiPath`/api/mobile/terms/${id}/description`, { method: 'PUT', token, body }));
}

export async function fetchTermRoots({ token, kind, locale }: Authorised & { kind: TermKind; locale: string }): Promise<TermSummary[]> {
  return summaries(await request(withQuery('/api/mobile/terms/roots', { kind, locale }), { token }));
}

export async function fetchTermChildren({ token, id, locale }: Authorised & { id: string; locale: string }): Promise<TermSummary[]> {
  return summaries(await request(withQuery(apiPath`/api/mobile/terms/${id}/children`, { locale }), { token }));
}

// The locale asks the answer's parents and children for the names the sheet shows.
export async function addTermParent({ token, id, parentId, locale }: Authorised & { id: string; parentId: string; locale: string }): Promise<TermDetail> {
  const path = withQuery(apiPath`/api/mobile/terms/${id}/parents`, { locale });
  return normaliseTermDetail(await request(path, { method: 'POST', token, body: { termId: parentId } }));
}

export async function addTermChild({ token, id, childId, locale }: Authorised & { id: string; childId: string; locale: string }): Promise<TermDetail> {
  const path = withQuery(apiPath`/api/mobile/terms/${id}/children`, { locale });
  return normaliseTermDetail(await request(path, { method: 'POST', token, body: { termId: childId } }));
}

export async function addTermName({ token, id, locale, name }: Authorised & { id: string; locale: string; name: string }): Promise<TermDetail> {
  return normaliseTermDetail(await request(apiPath`/api/mobile/terms/${id}/names`, { method: 'POST', token, body: { locale, name } }));
}

export async function optimizeTerms({ token, kind }: Authorised & { kind: TermKind }): Promise<OptimisationResult> {
  const f = fieldsOf(await request('/api/mobile/terms/optimize', { method: 'POST', token, body: { kind } }));
  return {
    failed: f.failed === true,
    called: f.called === true,
    reviewed: finiteOf(f.reviewed) ?? 0,
    parentsCreated: finiteOf(f.parentsCreated) ?? 0,
    linksAdded: finiteOf(f.linksAdded) ?? 0,
    namesAdded: finiteOf(f.namesAdded) ?? 0,
  };
}

export async function reportTerm({
  token,
  id,
  reason,
  details,
  reporterIdentityId,
  locale,
}: Authorised & { id: string; reason: ReportReason; details?: string; reporterIdentityId?: string | null; locale: string }): Promise<void> {
  const body = {
    reason,
    ...(details ? { details } : {}),
    ...(reporterIdentityId ? { reporterIdentityId } : {}),
    locale,
  };
  await request(apiPath`/api/mobile/terms/${id}/report`, { method: 'POST', token, body });
}
