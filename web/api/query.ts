import { recordOf } from './answer.ts';

export type QueryValue = string | number | boolean | null | undefined;

/**
 * Appends the fields that are given (not null or undefined) as an encoded query; with none
 * given the path stays without a `?`.
 */
export function withQuery(path: string, fields: Readonly<Record<string, QueryValue>>): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(fields)) {
    if (value !== undefined && value !== null) query.append(name, String(value));
  }
  const text = query.toString();
  return text === '' ? path : `${path}?${text}`;
}

/** One page of a list the backend hands out by cursor; null when there is no further page. */
export interface Page<T> {
  items: T[];
  nextCursor: string | null;
}

export interface RawPage<T> {
  items?: T[] | null;
  nextCursor?: string | null;
}

/**
 * Normalises a page answer: absent items are none, an absent cursor means the last page.
 * An entry that is no record is an unreadable answer.
 */
export function pageOf<R, T>(raw: RawPage<R> | undefined, map: (item: R) => T): Page<T> {
  return { items: (raw?.items ?? []).map((item) => map(recordOf<R>(item, 'a list entry'))), nextCursor: raw?.nextCursor ?? null };
}
