import { isRTL, PRODUCT_NAMES, type LocaleCode } from '../../i18n/locales.ts';
import { FONT_DIR } from './tokens.ts';

// The language strip shows each locale's name in its own script. For the scripts that the
// platform font lacks, the browser would search the system fonts for every name, once per
// entry's language: the costliest layout of the first screen. Each such name gets a small
// face of exactly its letters instead (cut from the same system face at build time, so it
// looks the same), and the names are laid out with one locale for all.

export interface StripFace {
  /** The family the page shell registers. */
  family: string;
  /** Where the page asks for it. */
  url: string;
  /** The file in the repository. */
  file: string;
  /** The regular system face it is cut from: the one the fallback picks for that language. */
  source: string;
}

const face = (code: LocaleCode, family: string, source: string): StripFace => ({
  family: `OP Strip ${family}`,
  url: `${FONT_DIR}strip-${code}.woff2`,
  file: `assets/fonts/strip/${code}.woff2`,
  source,
});

export const STRIP_FACES: Partial<Record<LocaleCode, StripFace>> = {
  bn: face('bn', 'Bengali', 'Noto Sans Bengali'),
  th: face('th', 'Thai', 'Noto Sans Thai'),
  ja: face('ja', 'Japanese', 'Noto Sans CJK JP'),
  ko: face('ko', 'Korean', 'Noto Sans CJK KR'),
  'zh-Hans': face('zh-Hans', 'Simplified Chinese', 'Noto Sans CJK SC'),
  'zh-Hant': face('zh-Hant', 'Traditional Chinese', 'Noto Sans CJK TC'),
};

/**
 * The characters a strip face holds: the name's letters outside Latin (the Latin ones, the
 * middle dot of the Chinese names among them, come from the platform font as before) and the
 * space, so that the face is the first font of its entry and nothing else is looked up.
 */
export function stripFaceText(code: LocaleCode): string {
  const letters = new Set([...PRODUCT_NAMES[code]].filter((c) => (c.codePointAt(0) ?? 0) > 0x2ff));
  return [' ', ...[...letters].sort()].join('');
}

export function unicodeRange(text: string): string {
  return [...new Set([...text].map((c) => c.codePointAt(0) ?? 0))]
    .sort((a, b) => a - b)
    .map((cp) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`)
    .join(',');
}

/** The page shell's rules for the strip faces. */
export function stripFaceRules(): string {
  return Object.entries(STRIP_FACES)
    .map(([code, f]) => `@font-face{font-family:"${f.family}";src:url("${f.url}") format("woff2");unicode-range:${unicodeRange(stripFaceText(code as LocaleCode))};}`)
    .join('');
}

/** The family of a strip entry: its strip face (where it has one) right after the Arabic face. */
export function stripFontFamily(code: LocaleCode, poppins: string | undefined, platformStack: string): string {
  const strip = STRIP_FACES[code];
  const stack = strip ? platformStack.replace(/^("[^"]+")/, `$1, "${strip.family}"`) : platformStack;
  return poppins ? `"${poppins}", ${stack}` : stack;
}

/**
 * Whether an entry is laid out under the one shared locale rather than its own: every
 * left-to-right one (`lang` stays on the element for assistive technology). Right-to-left
 * names keep their language: their joins and letter forms follow it.
 */
export function sharesStripLocale(code: LocaleCode): boolean {
  return !isRTL(code);
}
