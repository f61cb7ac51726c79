import { DEFAULT_LOCALE, LOCALES, type LocaleCode } from './locales.ts';

const CODE_BY_LOWER = new Map<string, LocaleCode>(LOCALES.map((code) => [code.toLowerCase(), code]));
const TRADITIONAL_CHINESE_MARKS = ['hant', '-tw', '-hk', '-mo'];
const EUROPEAN_PORTUGUESE_MARKS = ['-pt', '-ao', '-mz', '-cv', '-gw', '-st', '-tl'];

function matchTag(rawTag: string): LocaleCode | null {
  const tag = rawTag.replace('_', '-').toLowerCase();
  const base = tag.split('-')[0] ?? '';
  // Chinese and Portuguese are chosen by script or region, since the bare language names two tables.
  if (base === 'zh') return TRADITIONAL_CHINESE_MARKS.some((mark) => tag.includes(mark)) ? 'zh-Hant' : 'zh-Hans';
  if (base === 'pt') return EUROPEAN_PORTUGUESE_MARKS.some((mark) => tag.includes(mark)) ? 'pt-PT' : 'pt-BR';
  return CODE_BY_LOWER.get(tag) ?? CODE_BY_LOWER.get(base) ?? null;
}

export function resolveLocale(tags: readonly string[]): LocaleCode {
  for (const tag of tags) {
    if (!tag) continue;
    const code = matchTag(tag);
    if (code) return code;
  }
  return DEFAULT_LOCALE;
}

function readDeviceLocales(): string[] {
  const languages = navigator.languages;
  if (Array.isArray(languages) && languages.length > 0) return [...languages];
  if (navigator.language) return [navigator.language];
  const formattingLocale = new Intl.DateTimeFormat().resolvedOptions().locale;
  return [formattingLocale || 'en-US'];
}

export function getDeviceLocales(): string[] {
  try {
    return readDeviceLocales();
  } catch {
    return [];
  }
}
