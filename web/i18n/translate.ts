import { isolateValue } from './bidi.ts';
import { clampText } from './clampText.ts';
import { DEFAULT_LOCALE, isRTL, type LocaleCode } from './locales.ts';
import { englishFallback, tableFor, type Table } from './tables.ts';

export type TranslationParams = Readonly<Record<string, string | number | boolean>>;

/** A placeholder of a text: its name inside double braces. */
export const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/g;

/** The plural categories of the locales' rules: a group keyed by them alone is one text in its forms. */
export const PLURAL_CATEGORIES: readonly Intl.LDMLPluralRule[] = ['zero', 'one', 'two', 'few', 'many', 'other'];

/** A text in the forms a count takes: texts keyed by plural categories, `other` among them. */
export type PluralGroup = Readonly<Partial<Record<Intl.LDMLPluralRule, string>>> & { readonly other: string };

export function isPluralGroup(node: unknown): node is PluralGroup {
  if (typeof node !== 'object' || node === null || Array.isArray(node)) return false;
  const entries = Object.entries(node);
  return (
    Object.hasOwn(node, 'other') &&
    entries.every(([category, text]) => (PLURAL_CATEGORIES as readonly string[]).includes(category) && typeof text === 'string')
  );
}

const pluralRules = new Map<string, Intl.PluralRules>();

function pluralCategory(locale: string, count: number): Intl.LDMLPluralRule {
  let rules = pluralRules.get(locale);
  if (!rules) {
    try {
      rules = new Intl.PluralRules(locale);
    } catch {
      rules = new Intl.PluralRules('en');
    }
    pluralRules.set(locale, rules);
  }
  return rules.select(count);
}

/** The count a text's form follows: the `count` param, as a number or as digits. */
function countOf(params: TranslationParams | undefined): number | null {
  const given = params?.count;
  if (typeof given === 'number') return Number.isFinite(given) ? given : null;
  if (typeof given === 'string' && /^-?\d+(?:\.\d+)?$/.test(given.trim())) return Number(given);
  return null;
}

function lookup(table: Table | undefined, key: string): string | PluralGroup | undefined {
  let node: string | Table | undefined = table;
  for (const segment of key.split('.')) {
    // Own properties only: a key such as `constructor` must not reach into the object prototype.
    if (node === undefined || typeof node === 'string' || !Object.hasOwn(node, segment)) return undefined;
    node = node[segment];
  }
  return typeof node === 'string' || isPluralGroup(node) ? node : undefined;
}

/** The text of a key's node: itself, or of a text in forms the form the count takes in the locale (`other` without one). */
function formOf(node: string | PluralGroup, params: TranslationParams | undefined, locale: string): string {
  if (typeof node === 'string') return node;
  const count = countOf(params);
  const category = count === null ? 'other' : pluralCategory(locale, count);
  return node[category] ?? node.other;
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
 * Tables are tried in order: the locale's first, then English; a key that names a group or
 * nothing at all shows itself. A text in forms takes the form of the `count` param under the
 * plural rules of `locale` when it comes from the first table, else under English rules (an
 * English text in Russian rules would read "21 member"). Text values are put in isolated (see
 * `isolateValue`) for a sentence of the direction `rtl`.
 */
export function translateWith(
  tables: readonly (Table | undefined)[],
  key: string,
  params?: TranslationParams,
  rtl = false,
  locale: string = DEFAULT_LOCALE,
): string {
  let text = key;
  for (const [index, table] of tables.entries()) {
    const found = lookup(table, key);
    if (found !== undefined) {
      text = formOf(found, params, index === 0 ? locale : DEFAULT_LOCALE);
      break;
    }
  }
  return params ? interpolate(text, params, rtl) : text;
}

export function translateIn(locale: LocaleCode, key: string, params?: TranslationParams): string {
  return translateWith([tableFor(locale), englishFallback()], key, params, isRTL(locale), locale);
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

/**
 * Parts of a line joined by a middle dot between spaces; an empty part (a value that could
 * not be read) is left out with its dot, so that no line begins, ends or doubles on one.
 */
export function dotted(parts: ReadonlyArray<string | null | undefined | false>): string {
  return parts.filter((part): part is string => typeof part === 'string' && part !== '').join(' · ');
}

/** A member's text put into a line that is built without `t` (pieces joined in code). */
export function inSentence(value: string): string {
  return sentenceValue(value, isRTL(localeInForce));
}
