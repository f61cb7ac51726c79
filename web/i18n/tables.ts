import startTexts from 'virtual:start-texts';
import { DEFAULT_LOCALE, type LocaleCode } from './locales.ts';

export interface Table {
  readonly [segment: string]: string | Table;
}

/** The English texts of the first screen (see startTexts.ts): in the entry bundle, so they never wait. */
export const START_ENGLISH: Table = startTexts;

// Every table is its own chunk, English too: the first screen needs only the start texts,
// and every other screen waits for the full English table before it renders.
const loaders = import.meta.glob<Table>('./locales/*.json', { import: 'default' });

const loaded = new Map<LocaleCode, Table>();
const pending = new Map<LocaleCode, Promise<Table | undefined>>();

export function tableFor(code: LocaleCode): Table | undefined {
  return loaded.get(code);
}

/** What a text missing from the locale's table falls back to: all of English once it is there. */
export function englishFallback(): Table {
  return loaded.get(DEFAULT_LOCALE) ?? START_ENGLISH;
}

// Resolves once the table is usable; a table that cannot be fetched leaves its texts to English.
export function loadTable(code: LocaleCode): Promise<Table | undefined> {
  const ready = loaded.get(code);
  if (ready) return Promise.resolve(ready);
  let inFlight = pending.get(code);
  if (!inFlight) {
    const loader = loaders[`./locales/${code}.json`];
    inFlight = (loader ? loader() : Promise.resolve(undefined))
      .then((table) => {
        if (table) loaded.set(code, table);
        return table;
      })
      .catch(() => undefined)
      .finally(() => pending.delete(code));
    pending.set(code, inFlight);
  }
  return inFlight;
}

/**
 * Resolves once the full English table is there. A screen must not render before: its texts
 * would show their keys. Rejects when it cannot be fetched, so the screen fails visibly.
 */
export async function loadEnglish(): Promise<void> {
  if (!(await loadTable(DEFAULT_LOCALE))) throw new Error('the English texts could not be loaded');
}
