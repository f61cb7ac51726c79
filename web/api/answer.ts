/** A JSON object of a backend answer, field by field. */
export type Fields = Record<string, unknown>;

/** The answer as an object; anything else (a list, a text, nothing) reads as an object without fields. */
export function fieldsOf(value: unknown): Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : {};
}
