import { isLocaleCode, type LocaleCode } from './locales.ts';

export interface StartInputs {
  deviceLocale: LocaleCode;
  storedChoice: string | null;
  lastDeviceLocale: string | null;
}

export interface StartDecision {
  override: LocaleCode | null;
  // True when the device's language changed since the last start: it is stored as choice and as last seen.
  adoptDevice: boolean;
}

// A new device language wins over the member's earlier pick: whoever changed the device wants that language.
export function decideStart({ deviceLocale, storedChoice, lastDeviceLocale }: StartInputs): StartDecision {
  if (deviceLocale !== lastDeviceLocale) return { override: deviceLocale, adoptDevice: true };
  return { override: isLocaleCode(storedChoice) ? storedChoice : null, adoptDevice: false };
}
