import { always, answerOf, anyText, finite, flag, key, list, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import type { TermKind } from './orvantanceRecords.ts';
import { withQuery } from './query.ts';
import type { ReportReason } from './reports.ts';
import { apiPath, request } from './request.ts';

export type { TermKind } from './orvantanceRecords.ts';

// The shared vocabulary of skills and interests, one function per endpoint. Term ids go into
// the path through the path-segment helper.

export const TERM_KINDS = ['Skill', 'Interest'] as const satisfies readonly TermKind[];

/** A term in a list: search results, top terms, parents and children. */
export const readTermSummary = shape({
  id: key(text),
  /** In the asked locale. */
  name: or(text, ''),
  englishName: or(text, ''),
  memberCount: or(finite, 0),
  childCount: or(finite, 0),
});

export type TermSummary = Read<typeof readTermSummary>;

// The rows of a vocabulary list open their term: one row a term.
export const readTermSummaries = list(readTermSummary);

export const readTermName = shape({ id: key(text), name: or(text, ''), locale: or(text, ''), isPrimary: flag });
export type TermNameRecord = Read<typeof readTermName>;

export const readTermDetail = shape({
  id: or(text, ''),
  /** A `TermKind`, or a kind this client does not know yet. */
  kind: or(text, ''),
  names: list(readTermName),
  description: shape({ text: key(anyText) }),
  parents: readTermSummaries,
  children: readTermSummaries,
  memberCount: or(finite, 0),
  lastReviewedUtc: instant,
});

export type TermDetail = Read<typeof readTermDetail>;

/** Limits of what a member types into the vocabulary. */
export const TermLimits = { searchFrom: 2, searchWaitMs: 300, description: 2000, name: 80, reportDetails: 2000 } as const;

interface Authorised {
  token: string;
}

export const readOptimisation = always(
  shape({
    failed: flag,
    /** The review ran. */
    called: flag,
    reviewed: or(finite, 0),
    parentsCreated: or(finite, 0),
    linksAdded: or(finite, 0),
    namesAdded: or(finite, 0),
  }),
);

export type OptimisationResult = Read<typeof readOptimisation>;

function termOf(answer: unknown): TermDetail {
  return answerOf(readTermDetail, answer, 'a term');
}

export async function searchTerms({
  token,
  kind,
  q,
  locale,
  signal,
}: Authorised & { kind: TermKind; q: string; locale: string; signal?: AbortSignal }): Promise<TermSummary[]> {
  return readTermSummaries(await request(withQuery('/api/mobile/terms/search', { kind, q, locale }), { token, ...(signal ? { signal } : {}) }));
}

export async function createTerm({
  token,
  kind,
  name,
  locale,
  parentId,
}: Authorised & { kind: TermKind; name: string; locale: string; parentId?: string }): Promise<TermDetail> {
  const body = { kind, name, locale, ...(parentId === undefined ? {} : { parentId }) };
  return termOf(await request('/api/mobile/terms', { method: 'POST', token, body }));
}

export async function fetchTerm({ token, id, locale }: Authorised & { id: string; locale: string }): Promise<TermDetail> {
  return termOf(await request(withQuery(apiPath`/api/mobile/terms/${id}`, { locale }), { token }));
}

export async function setTermDescription({ token, id, locale, text: description }: Authorised & { id: string; locale: string; text: string }): Promise<TermDetail> {
  const body = { locale, text: description };
  return termOf(await request(apiPath`/api/mobile/terms/${id}/description`, { method: 'PUT', token, body }));
}

export async function fetchTermRoots({ token, kind, locale }: Authorised & { kind: TermKind; locale: string }): Promise<TermSummary[]> {
  return readTermSummaries(await request(withQuery('/api/mobile/terms/roots', { kind, locale }), { token }));
}

export async function fetchTermChildren({ token, id, locale }: Authorised & { id: string; locale: string }): Promise<TermSummary[]> {
  return readTermSummaries(await request(withQuery(apiPath`/api/mobile/terms/${id}/children`, { locale }), { token }));
}

// The locale asks the answer's parents and children for the names the sheet shows.
export async function addTermParent({ token, id, parentId, locale }: Authorised & { id: string; parentId: string; locale: string }): Promise<TermDetail> {
  const path = withQuery(apiPath`/api/mobile/terms/${id}/parents`, { locale });
  return termOf(await request(path, { method: 'POST', token, body: { termId: parentId } }));
}

export async function addTermChild({ token, id, childId, locale }: Authorised & { id: string; childId: string; locale: string }): Promise<TermDetail> {
  const path = withQuery(apiPath`/api/mobile/terms/${id}/children`, { locale });
  return termOf(await request(path, { method: 'POST', token, body: { termId: childId } }));
}

export async function addTermName({ token, id, locale, name }: Authorised & { id: string; locale: string; name: string }): Promise<TermDetail> {
  return termOf(await request(apiPath`/api/mobile/terms/${id}/names`, { method: 'POST', token, body: { locale, name } }));
}

export async function optimizeTerms({ token, kind }: Authorised & { kind: TermKind }): Promise<OptimisationResult> {
  return readOptimisation(await request('/api/mobile/terms/optimize', { method: 'POST', token, body: { kind } }));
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
