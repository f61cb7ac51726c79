import english from './locales/en.json';
import { DEFAULT_LOCALE, type LocaleCode } from './locales.ts';

export interface Table {
  readonly [segment: string]: string | Table;
}

export const ENGLISH: Table = english;

// English is in the entry bundle; every other table is its own chunk, fetched only once it is in force.
const loaders = import.meta.glob<Table>(['./locales/*.json', '!./locales/en.json'], { import: 'default' });

const loaded = new Map<LocaleCode, Table>([[DEFAULT_LOCALE, ENGLISH]]);
const pending = new Map<LocaleCode, Promise<Table | undefined>>();

export function tableFor(code: LocaleCode): Table | undefined {
  return loaded.get(code);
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
