// A stand-in for the localisation in the kit's tests: a fixed locale and a small table,
// so a test can put the kit in Arabic or give a sentence another word order.

export const testLocale = {
  locale: 'en',
  texts: {} as Record<string, string>,
};

export function setTestLocale(locale: string, texts: Record<string, string> = {}): void {
  testLocale.locale = locale;
  testLocale.texts = texts;
}

export const i18nStandIn = {
  useTranslation: () => ({
    locale: testLocale.locale,
    t: (key: string) => testLocale.texts[key] ?? key,
  }),
  isRTL: (code: string) => code === 'ar' || code === 'ur',
};
