import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { pickTexts, START_TEXT_KEYS } from '../i18n/startTexts.ts';

export const START_TEXTS_MODULE = 'virtual:start-texts';
const RESOLVED = `\0${START_TEXTS_MODULE}`;

/** Serves `virtual:start-texts`: the start texts picked out of the English table, as a module. */
export function startTextsPlugin(englishTable: string): Plugin {
  return {
    name: 'op-start-texts',
    resolveId(id) {
      return id === START_TEXTS_MODULE ? RESOLVED : null;
    },
    load(id) {
      if (id !== RESOLVED) return null;
      this.addWatchFile(englishTable);
      const table = JSON.parse(readFileSync(englishTable, 'utf8'));
      return `export default ${JSON.stringify(pickTexts(table, START_TEXT_KEYS))};`;
    },
  };
}
