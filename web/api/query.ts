import { always, list, shape, text, type Reader } from './answer.ts';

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

/**
 * The reader of a page answer: its entries are the records `of` reads that have an id (`by`
 * names the field), each once; absent items are none, and a cursor that is no text means the
 * last page.
 */
export function page<T extends object>(of: Reader<T | null>, by?: keyof T & string): Reader<Page<T>> {
  return always(shape({ items: list(of, by), nextCursor: text })) as Reader<Page<T>>;
}
