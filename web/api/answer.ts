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
