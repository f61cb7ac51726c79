export { getToolkitDirection, type TextDirection } from './direction.ts';
export { I18nProvider, useTranslation, type SetLocaleResult, type Translation } from './I18nProvider.tsx';
export {
  DEFAULT_LOCALE,
  directionChanges,
  isLocaleCode,
  isRTL,
  LOCALE_NAMES,
  LOCALES,
  PRODUCT_NAMES,
  RTL_LOCALES,
  type LocaleCode,
} from './locales.ts';
export { getDeviceLocales, resolveLocale } from './resolveLocale.ts';
export { dotted, getLocaleInForce, inSentence, t, type TranslationParams } from './translate.ts';
