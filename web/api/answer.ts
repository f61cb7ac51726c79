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
  nonBlank,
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

/**
 * The answer of a call about one record, read like `answerOf`: a record that names another
 * one (an answer mixed up on its way, or meant for an earlier request) says nothing about the
 * record asked about. Taken for it, it would show under its address, be acted on in its place
 * and stand twice in a list; it is an unreadable answer instead.
 */
export function answerAbout<T extends Record<K, string>, K extends string = 'id'>(of: Reader<T | null>, answer: unknown, what: string, id: string, by: K = 'id' as K): T {
  const read = answerOf(of, answer, what);
  if (read[by] !== id) throw new ApiError('parse', `The backend answered ${what} about another record than ${id}`);
  return read;
}

/** A JSON object of a backend answer, field by field. */
export type Fields = Record<string, unknown>;
