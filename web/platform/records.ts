/** Whether a value is a plain JSON object (not a list, not nothing). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The entry of a table of the client's own under a key that came from outside, or undefined.
 * Own entries only: a key such as `constructor` or `__proto__` must not find what every
 * object inherits.
 */
export function ownEntry<V>(table: Readonly<Partial<Record<string, V>>>, key: string): V | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}
