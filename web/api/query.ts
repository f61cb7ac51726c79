import { always, fieldsOf, list, recordsWithIds, shape, text, textOf, type Reader } from './answer.ts';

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
 * Normalises a page answer: its entries are the records with an id, each once (`key` names
 * the id field); absent items are none, and a cursor that is no text means the last page.
 */
export function pageOf<R, T>(raw: unknown, map: (item: R) => T, key = 'id'): Page<T> {
  const fields = fieldsOf(raw);
  return { items: recordsWithIds<R>(fields.items, key).map(map), nextCursor: textOf(fields, 'nextCursor') };
}

/**
 * The reader of a page answer: its entries are the records `of` reads that have an id (`by`
 * names the field), each once; absent items are none, and a cursor that is no text means the
 * last page.
 */
export function page<T extends object>(of: Reader<T | null>, by?: keyof T & string): Reader<Page<T>> {
  return always(shape({ items: list(of, by), nextCursor: text })) as Reader<Page<T>>;
}
