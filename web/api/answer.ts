import { isRecord } from '../platform/records.ts';
import type { Reader } from '../platform/shape.ts';
import { ApiError } from './apiError.ts';

export { isRecord } from '../platform/records.ts';
export {
  always,
  anyText,
  count,
  finite,
  flag,
  from,
  items,
  key,
  list,
  maybe,
  maybeFlag,
  oneOf,
  optional,
  or,
  reader,
  scalars,
  shape,
  text,
  textMap,
  texts,
  unread,
  whereList,
  type Declared,
  type FieldReaders,
  type KeyReader,
  type Read,
  type Reader,
  type ShapeOf,
} from '../platform/shape.ts';

/**
 * The answer of a call that must bring back a record, read by its shape (`what` names it for
 * the diagnostic). Anything the shape cannot read, an empty 2xx body among them, is an
 * unreadable answer, reported as a `parse` failure like any other.
 */
export function answerOf<T>(of: Reader<T | null>, answer: unknown, what: string): T {
  const read = of(answer);
  if (read === null) throw new ApiError('parse', `The backend answered ${what} without its fields`);
  return read;
}

/** A JSON object of a backend answer, field by field. */
export type Fields = Record<string, unknown>;

/** The answer as an object; anything else (a list, a text, nothing) reads as an object without fields. */
export function fieldsOf(value: unknown): Fields {
  return isRecord(value) ? value : {};
}

/**
 * The answer of a call that must bring back a record (`what` names it for the diagnostic).
 * Anything else, an empty 2xx body among them, is an unreadable answer, reported as a
 * `parse` failure like any other, never handed to a mapper that would trip over it.
 */
export function recordOf<T = Fields>(answer: unknown, what: string): T {
  if (!isRecord(answer)) throw new ApiError('parse', `The backend answered ${what} without its fields`);
  return answer as T;
}

/** A field's text, or null when it is missing, empty or not a text. */
export function textOf(fields: Fields, name: string): string | null {
  const value = fields[name];
  return typeof value === 'string' && value !== '' ? value : null;
}

/** A finite number, or null for anything else. */
export function finiteOf(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** A count: a finite number rounded down, never below 0; null for anything that is no number. */
export function countOf(value: unknown): number | null {
  const number = finiteOf(value);
  return number === null ? null : Math.max(0, Math.floor(number));
}

/** The entries of a list that are records; anything but a list reads as none. */
export function recordsOf<T = Fields>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter(isRecord) as T[]) : [];
}

/**
 * The entries of a list whose rows are opened, marked and keyed by an id: records whose `key`
 * field is a non-empty text, each id once (the first one kept). One odd entry is left out
 * rather than taking the whole list down; anything but a list reads as none.
 */
export function recordsWithIds<T = Fields>(value: unknown, key = 'id'): T[] {
  const seen = new Set<string>();
  return recordsOf(value).filter((entry) => {
    const id = textOf(entry, key);
    if (id === null || seen.has(id)) return false;
    seen.add(id);
    return true;
  }) as T[];
}
