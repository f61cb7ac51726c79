// The order is the one the language picker and the tables are listed in.
export const LOCALES = [
  'en',
  'de',
  'fr',
  'es',
  'it',
  'pl',
  'tr',
  'ru',
  'el',
  'pt-BR',
  'pt-PT',
  'hi',
  'ur',
  'bn',
  'id',
  'vi',
  'th',
  'ja',
  'ko',
  'zh-Hans',
  'zh-Hant',
  'ar',
  'sw',
  'ha',
] as const;

export type LocaleCode = (typeof LOCALES)[number];

export const DEFAULT_LOCALE: LocaleCode = 'en';

export const RTL_LOCALES: readonly LocaleCode[] = ['ar', 'ur'];

// Each name is written in its own language, so a member can find theirs whatever is in force.
export const LOCALE_NAMES: Readonly<Record<LocaleCode, string>> = {
  en: 'English',
  de: 'Deutsch',
  fr: 'Français',
  es: 'Español',
  it: 'Italiano',
  pl: 'Polski',
  tr: 'Türkçe',
  ru: 'Русский',
  el: 'Ελληνικά',
  'pt-BR': 'Português (Brasil)',
  'pt-PT': 'Português (Portugal)',
  hi: 'हिन्दी',
  ur: 'اردو',
  bn: 'বাংলা',
  id: 'Bahasa Indonesia',
  vi: 'Tiếng Việt',
  th: 'ไทย',
  ja: '日本語',
  ko: '한국어',
  'zh-Hans': '简体中文',
  'zh-Hant': '繁體中文',
  ar: 'العربية',
  sw: 'Kiswahili',
  ha: 'Hausa',
};

// The product's name as the language picker shows it: Latin-script locales keep the brand as it is,
// the others carry a transliteration so the row reads in each script.
export const PRODUCT_NAMES: Readonly<Record<LocaleCode, string>> = {
  en: 'Orvantance Pellit',
  de: 'Orvantance Pellit',
  fr: 'Orvantance Pellit',
  es: 'Orvantance Pellit',
  it: 'Orvantance Pellit',
  pl: 'Orvantance Pellit',
  tr: 'Orvantance Pellit',
  ru: 'Орвантанс Пеллит',
  el: 'Ορβαντάνς Πέλιτ',
  'pt-BR': 'Orvantance Pellit',
  'pt-PT': 'Orvantance Pellit',
  hi: 'ऑर्वांटेंस पेलिट',
  ur: 'اوروانٹینس پیلٹ',
  bn: 'অরভান্টেন্স পেলিট',
  id: 'Orvantance Pellit',
  vi: 'Orvantance Pellit',
  th: 'ออร์แวนแทนซ์ เพลลิต',
  ja: 'オルヴァンタンス・ペリット',
  ko: '오르반턴스 펠리트',
  'zh-Hans': '奥凡坦斯·佩利特',
  'zh-Hant': '奧凡坦斯·佩利特',
  ar: 'أورفانتانس بيليت',
  sw: 'Orvantance Pellit',
  ha: 'Orvantance Pellit',
};

export function isLocaleCode(value: unknown): value is LocaleCode {
  return typeof value === 'string' && (LOCALES as readonly string[]).includes(value);
}

export function isRTL(code: string): boolean {
  return (RTL_LOCALES as readonly string[]).includes(code);
}

// Only a switch across the two directions needs the page to be laid out afresh.
export function directionChanges(a: string, b: string): boolean {
  return isRTL(a) !== isRTL(b);
}
