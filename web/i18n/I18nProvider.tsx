import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { applyDirection, directionOf, setToolkitDirection } from './direction.ts';
import { loadLastDeviceLocale, loadLocalePreference, saveLastDeviceLocale, saveLocalePreference } from '../platform/storage.ts';
import { DEFAULT_LOCALE, directionChanges, type LocaleCode } from './locales.ts';
import { getDeviceLocales, resolveLocale } from './resolveLocale.ts';
import { decideStart } from './startLocale.ts';
import { loadTable, tableFor } from './tables.ts';
import { setLocaleInForce, translateIn, type TranslationParams } from './translate.ts';

export interface SetLocaleResult {
  needsRestart: boolean;
}

export interface Translation {
  locale: LocaleCode;
  deviceLocale: LocaleCode;
  override: LocaleCode | null;
  setLocale: (code: LocaleCode | null) => Promise<SetLocaleResult>;
  t: (key: string, params?: TranslationParams) => string;
}

const TranslationContext = createContext<Translation | null>(null);

function resolveDeviceLocale(): LocaleCode {
  return resolveLocale(getDeviceLocales());
}

export function I18nProvider({ children }: { children?: ReactNode }) {
  const [deviceLocale] = useState(() => {
    const code = resolveDeviceLocale();
    setLocaleInForce(code);
    return code;
  });
  const [override, setOverride] = useState<LocaleCode | null>(null);
  const locale = override ?? deviceLocale;
  // Bumped when a table arrives, so texts that fell back to English while it loaded are looked up again.
  const [tableArrivals, setTableArrivals] = useState(0);
  const localeRef = useRef(locale);
  localeRef.current = locale;
  // Set by the first pick; the start must then neither replace the pick nor the stored choice.
  const pickedRef = useRef(false);

  const takeOverride = useCallback(
    (code: LocaleCode | null) => {
      setLocaleInForce(code ?? deviceLocale);
      setOverride(code);
    },
    [deviceLocale],
  );

  useEffect(() => {
    let live = true;
    void (async () => {
      const [storedChoice, lastDeviceLocale] = await Promise.all([loadLocalePreference(), loadLastDeviceLocale()]);
      if (!live) return;
      if (pickedRef.current) {
        // The pick reported its restart against the device locale, so the page keeps that direction.
        applyDirection(deviceLocale);
        return;
      }
      const decision = decideStart({ deviceLocale, storedChoice, lastDeviceLocale });
      if (decision.adoptDevice) {
        void saveLocalePreference(deviceLocale);
        void saveLastDeviceLocale(deviceLocale);
      }
      applyDirection(decision.override ?? deviceLocale);
      if (!decision.override) return;
      // English needs no wait: the start texts are there, and the screens that need more fetch it.
      if (decision.override !== DEFAULT_LOCALE) await loadTable(decision.override);
      if (live && !pickedRef.current) takeOverride(decision.override);
    })();
    return () => {
      live = false;
    };
  }, [deviceLocale, takeOverride]);

  useEffect(() => {
    // English comes with the screens that need more than the start texts (routing/appRoutes.ts).
    if (locale === DEFAULT_LOCALE || tableFor(locale)) return;
    let live = true;
    void loadTable(locale).then((table) => {
      if (live && table) setTableArrivals((n) => n + 1);
    });
    return () => {
      live = false;
    };
  }, [locale]);

  const setLocale = useCallback(
    async (code: LocaleCode | null): Promise<SetLocaleResult> => {
      pickedRef.current = true;
      const deviceNow = resolveDeviceLocale();
      const target = code ?? deviceNow;
      const needsRestart = directionChanges(localeRef.current, target);
      await Promise.all([saveLocalePreference(code), saveLastDeviceLocale(deviceNow)]);
      // Every text switches together, instead of showing English until the table has arrived.
      await loadTable(target);
      takeOverride(code);
      localeRef.current = code ?? deviceLocale;
      if (needsRestart) setToolkitDirection(directionOf(target));
      return { needsRestart };
    },
    [deviceLocale, takeOverride],
  );

  const t = useCallback(
    (key: string, params?: TranslationParams) => translateIn(locale, key, params),
    // tableArrivals is listed so that consumers get a new `t`, and look again, once the table has loaded.
    [locale, tableArrivals],
  );

  const value = useMemo<Translation>(
    () => ({ locale, deviceLocale, override, setLocale, t }),
    [locale, deviceLocale, override, setLocale, t],
  );

  return <TranslationContext.Provider value={value}>{children}</TranslationContext.Provider>;
}

export function useTranslation(): Translation {
  const value = useContext(TranslationContext);
  if (!value) throw new Error('useTranslation must be used inside <I18nProvider>');
  return value;
}
