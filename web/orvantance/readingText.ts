import type { ReadingItem } from '../api/orvantanceRecords.ts';
import { calendarDay, formatDate } from '../api/time.ts';
import { PLACEHOLDER } from '../i18n/translate.ts';
import { readingKeyOf } from './engines.ts';
import type { TextOf } from './words.ts';

// Turning reading items into text: coded argument values into words, dates into the
// member's locale, and each item into its technical line and its plain text.

const CODED = /^([a-z][a-zA-Z]*):([A-Za-z0-9-]+)$/;
const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
// A measure as the backend writes it: "1.4°", "0.5", "-2.25°".
const DECIMAL = /^(-?\d+\.\d+)(°?)$/;
// A kind or summary key from the backend becomes one segment of a text key; anything that
// could step into another group of the table is never looked up.
const SEGMENT = /^[A-Za-z0-9]+$/;

/** Whether the table holds a text for the key (a missing key shows itself). */
export function hasText(key: string, t: TextOf): boolean {
  return t(key) !== key;
}

/** A backend code as words: northNode and north_node both read "North node". */
export function readableCode(code: string): string {
  const spaced = code
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/[-_]+/g, ' ')
    .trim()
    .toLowerCase();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/** A YYYY-MM-DD day as abbreviated month and day, with the year only when it is not this year. */
export function formatReadingDate(text: string, locale: string, now: Date = new Date()): string {
  // A text that is no day (2026-02-31 among them) is shown as sent.
  const date = calendarDay(text);
  if (date === null) return text;
  return formatDate(date, locale, date.getFullYear() === now.getFullYear() ? 'monthDay' : 'shortDate') || text;
}

/** One argument value as words: a chart code through the chart words, a day as a date. */
export function resolveArg(value: string, t: TextOf, locale: string): string {
  const coded = CODED.exec(value);
  if (coded) {
    const [, namespace, code] = coded as unknown as [string, string, string];
    const key = `app.chart.${namespace}.${code}`;
    return SEGMENT.test(code) && hasText(key, t) ? t(key) : readableCode(code);
  }
  if (DAY.test(value)) return formatReadingDate(value, locale);
  const decimal = DECIMAL.exec(value);
  if (decimal) return formatReadingDecimal(decimal[1] as string, decimal[2] as string, locale) ?? value;
  return value;
}

/** A decimal with the locale's own separator ("1,4°" in German), keeping the digits sent. */
function formatReadingDecimal(number: string, unit: string, locale: string): string | null {
  const digits = number.length - number.indexOf('.') - 1;
  try {
    const format = new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false });
    return `${format.format(Number(number))}${unit}`;
  } catch {
    return null;
  }
}

export function resolveArgs(args: Readonly<Record<string, string>>, t: TextOf, locale: string): Record<string, string> {
  const resolved: Record<string, string> = {};
  for (const [name, value] of Object.entries(args)) resolved[name] = resolveArg(value, t, locale);
  return resolved;
}

// A text whose arguments did not all come would show its placeholders as written: such a
// text counts as missing, and the item falls back to what it can say in full.
function filledText(key: string, args: Readonly<Record<string, string>>, t: TextOf): string | null {
  if (!hasText(key, t)) return null;
  for (const [, name] of t(key).matchAll(PLACEHOLDER)) if (!Object.hasOwn(args, name as string)) return null;
  return t(key, args);
}

export interface ReadingPair {
  /** The technical line, or null when the item has only one text. */
  jargon: string | null;
  plain: string;
}

/** The technical line and the plain text of one item, with fallbacks for kinds without texts. */
export function readingPair(engineKey: string, item: Pick<ReadingItem, 'kind' | 'args'>, t: TextOf, locale: string): ReadingPair {
  const args = resolveArgs(item.args, t, locale);
  const base = `app.reading.${readingKeyOf(engineKey)}.${item.kind}`;
  const known = SEGMENT.test(item.kind);
  const jargon = known ? filledText(`${base}.jargon`, args, t) : null;
  const plain = known ? filledText(`${base}.plain`, args, t) : null;
  if (plain !== null) return { jargon, plain };
  if (jargon !== null) return { jargon: null, plain: jargon };
  const values = Object.values(args).filter((value) => value !== '');
  return { jargon: null, plain: [readableCode(item.kind), ...values].join(' · ') };
}

/** The reading's summary as lines, in the order the backend sent them. */
export function summaryLines(engineKey: string, summary: Readonly<Record<string, string>>, t: TextOf, locale: string): string[] {
  // A line whose value is empty would say "Sun in " and stop: it is left out.
  return Object.entries(summary).flatMap(([name, raw]) => {
    const value = resolveArg(raw, t, locale);
    if (value.trim() === '') return [];
    const key = `app.reading.${readingKeyOf(engineKey)}.summary.${name}`;
    return [SEGMENT.test(name) && hasText(key, t) ? t(key, { value }) : `${readableCode(name)} · ${value}`];
  });
}
