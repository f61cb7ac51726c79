import { ApiError } from './apiError.ts';

/** A JSON object of a backend answer, field by field. */
export type Fields = Record<string, unknown>;

/** Whether a value is a plain JSON object (not a list, not nothing). */
export function isRecord(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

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
