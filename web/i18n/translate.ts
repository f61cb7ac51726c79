import { isolateValue } from './bidi.ts';
import { clampText } from './clampText.ts';
import { DEFAULT_LOCALE, isRTL, type LocaleCode } from './locales.ts';
import { englishFallback, tableFor, type Table } from './tables.ts';

export type TranslationParams = Readonly<Record<string, string | number | boolean>>;

/** A placeholder of a text: its name inside double braces. */
export const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/g;

function lookup(table: Table | undefined, key: string): string | undefined {
  let node: string | Table | undefined = table;
  for (const segment of key.split('.')) {
    // Own properties only: a key such as `constructor` must not reach into the object prototype.
    if (node === undefined || typeof node === 'string' || !Object.hasOwn(node, segment)) return undefined;
    node = node[segment];
  }
  return typeof node === 'string' ? node : undefined;
}

/**
 * The most characters of one value that a sentence takes. Far above any name, title or date;
 * a value the backend sent without bound must not make the sentence unbounded.
 */
const SENTENCE_VALUE_MAX = 1000;

function interpolate(text: string, params: TranslationParams, rtl: boolean): string {
  // One pass, so a value that itself looks like a placeholder is written as it stands.
  return text.replace(PLACEHOLDER, (written, name: string, offset: number) => {
    if (!Object.hasOwn(params, name)) return written;
    const given = params[name];
    // Numbers and flags are ours; only texts can carry a member's words and their controls.
    if (typeof given !== 'string') return String(given);
    // A value with a full stop of its own (an abbreviated month: "16 дек.", "16. Dez.") right
    // before the text's stop would read "16 дек..": the two are one stop.
    const stopFollows = text[offset + written.length] === '.';
    return sentenceValue(stopFollows && given.endsWith('.') && !given.endsWith('..') ? given.slice(0, -1) : given, rtl);
  });
}

/** A text value as a sentence of that direction takes it: clamped, and isolated where that matters. */
export function sentenceValue(value: string, rtl: boolean): string {
  return isolateValue(clampText(value, SENTENCE_VALUE_MAX), rtl);
}

/**
 * Tables are tried in order; a key that names a group or nothing at all shows itself. Text
 * values are put in isolated (see `isolateValue`) for a sentence of the direction `rtl`.
 */
export function translateWith(tables: readonly (Table | undefined)[], key: string, params?: TranslationParams, rtl = false): string {
  let text = key;
  for (const table of tables) {
    const found = lookup(table, key);
    if (found !== undefined) {
      text = found;
      break;
    }
  }
  return params ? interpolate(text, params, rtl) : text;
}

export function translateIn(locale: LocaleCode, key: string, params?: TranslationParams): string {
  return translateWith([tableFor(locale), englishFallback()], key, params, isRTL(locale));
}

let localeInForce: LocaleCode = DEFAULT_LOCALE;

// Kept by the provider, so texts built outside React (error texts of requests) follow the member's language.
export function setLocaleInForce(code: LocaleCode): void {
  localeInForce = code;
}

export function getLocaleInForce(): LocaleCode {
  return localeInForce;
}

export function t(key: string, params?: TranslationParams): string {
  return translateIn(localeInForce, key, params);
}

/** A member's text put into a line that is built without `t` (pieces joined in code). */
export function inSentence(value: string): string {
  return sentenceValue(value, isRTL(localeInForce));
}
