import { isRTL, useTranslation } from '../i18n/index.ts';

export interface KitLocale {
  locale: string;
  t: (key: string, params?: Record<string, string | number>) => string;
  rtl: boolean;
}

/** What the kit needs of the localisation: the locale in force, its texts and its direction. */
export function useKitLocale(): KitLocale {
  const { locale, t } = useTranslation();
  return { locale, t, rtl: isRTL(locale) };
}

/** Text sits at the reading start: right in the right-to-left locales, left otherwise. */
export function textAlignFor(rtl: boolean, center = false): 'center' | 'right' | 'left' {
  if (center) return 'center';
  return rtl ? 'right' : 'left';
}
