import type { Table } from './tables.ts';

/**
 * The English texts the client may show before the full English table has arrived: the
 * welcome screen, which is the first screen of a signed-out start, and the error screen.
 * Every other screen waits for the full table before it renders (see routing/appRoutes.ts),
 * so the first bundle carries only these. A key is a text or a whole group.
 */
export const START_TEXT_KEYS: readonly string[] = [
  'welcome',
  'common.crashTitle',
  'common.crashBody',
  'common.reload',
  'common.back',
];

/** The part of a table the keys name, in the table's own nesting. A key the table lacks is an error. */
export function pickTexts(table: Table, keys: readonly string[]): Table {
  const picked: Record<string, string | Table> = {};
  for (const key of keys) {
    const segments = key.split('.');
    let from: string | Table | undefined = table;
    let into: Record<string, string | Table> = picked;
    segments.forEach((segment, i) => {
      if (from === undefined || typeof from === 'string' || !Object.hasOwn(from, segment)) throw new Error(`no text or group ${key}`);
      from = from[segment];
      if (i === segments.length - 1) into[segment] = from as string | Table;
      else into = (into[segment] ??= {}) as Record<string, string | Table>;
    });
  }
  return picked;
}
