import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getToolkitDirection, setToolkitDirection } from './direction.ts';
import { I18nProvider, useTranslation, type Translation } from './I18nProvider.tsx';
import german from './locales/de.json';
import english from './locales/en.json';
import type { LocaleCode } from './locales.ts';
import { resolveLocale } from './resolveLocale.ts';
import { t } from './translate.ts';

// Stands in for a table that lacks the probed text, whatever the shipped Japanese table holds.
vi.mock('./locales/ja.json', () => ({ default: { common: { back: '戻る' } } }));

let api: Translation;

function Probe() {
  api = useTranslation();
  return <p data-testid="probe">{api.t('errors.generic')}</p>;
}

function mount() {
  return render(
    <I18nProvider>
      <Probe />
    </I18nProvider>,
  );
}

function setDevice(languages: string[]) {
  Object.defineProperty(navigator, 'languages', { configurable: true, get: () => languages });
}

function setStored(choice: string | null, lastDevice: string | null) {
  if (choice !== null) localStorage.setItem('op.locale', choice);
  if (lastDevice !== null) localStorage.setItem('op.locale.device', lastDevice);
}

function observed() {
  return {
    locale: api.locale,
    override: api.override,
    choice: localStorage.getItem('op.locale'),
    lastDevice: localStorage.getItem('op.locale.device'),
    dir: document.documentElement.dir,
  };
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('dir');
  setToolkitDirection('ltr');
});

afterEach(() => {
  Reflect.deleteProperty(navigator, 'languages');
  vi.restoreAllMocks();
});

interface StartCase {
  device: string[];
  choice: string | null;
  lastDevice: string | null;
  locale: LocaleCode;
  override: LocaleCode | null;
  storedChoice: string | null;
  storedDevice: string;
  dir: 'ltr' | 'rtl';
}

describe('start', () => {
  it.each<[string, StartCase]>([
    ['first start takes the device locale as the choice', { device: ['de-DE'], choice: null, lastDevice: null, locale: 'de', override: 'de', storedChoice: 'de', storedDevice: 'de', dir: 'ltr' }],
    ['an unchanged device keeps the member\'s choice', { device: ['de-DE'], choice: 'it', lastDevice: 'de', locale: 'it', override: 'it', storedChoice: 'it', storedDevice: 'de', dir: 'ltr' }],
    ['a device switched from German to French replaces the Italian choice', { device: ['fr-FR'], choice: 'it', lastDevice: 'de', locale: 'fr', override: 'fr', storedChoice: 'fr', storedDevice: 'fr', dir: 'ltr' }],
    ['no choice after log-out leaves the device locale in force', { device: ['en-US'], choice: null, lastDevice: 'en', locale: 'en', override: null, storedChoice: null, storedDevice: 'en', dir: 'ltr' }],
    ['a stored choice that is no locale is ignored', { device: ['en-US'], choice: 'klingon', lastDevice: 'en', locale: 'en', override: null, storedChoice: 'klingon', storedDevice: 'en', dir: 'ltr' }],
    ['an Arabic device turns the page right-to-left', { device: ['ar-EG'], choice: null, lastDevice: null, locale: 'ar', override: 'ar', storedChoice: 'ar', storedDevice: 'ar', dir: 'rtl' }],
    ['an Urdu choice on an English device turns it right-to-left', { device: ['en'], choice: 'ur', lastDevice: 'en', locale: 'ur', override: 'ur', storedChoice: 'ur', storedDevice: 'en', dir: 'rtl' }],
    ['an English choice on an Arabic device keeps it left-to-right', { device: ['ar'], choice: 'en', lastDevice: 'ar', locale: 'en', override: 'en', storedChoice: 'en', storedDevice: 'ar', dir: 'ltr' }],
  ])('%s', async (_case, c) => {
    setDevice(c.device);
    setStored(c.choice, c.lastDevice);
    mount();
    await waitFor(() =>
      expect(observed()).toEqual({ locale: c.locale, override: c.override, choice: c.storedChoice, lastDevice: c.storedDevice, dir: c.dir }),
    );
    expect(api.deviceLocale).toBe(resolveLocale(c.device));
    expect(getToolkitDirection()).toBe(c.dir);
  });

  it('keeps the device locale when storage cannot be read or written', async () => {
    setDevice(['de-CH']);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage off');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('storage off');
    });
    mount();
    await waitFor(() => expect(document.documentElement.dir).toBe('ltr'));
    await waitFor(() => expect(api.locale).toBe('de'));
    await expect(act(() => api.setLocale('fr'))).resolves.toEqual({ needsRestart: false });
    expect(api.locale).toBe('fr');
  });
});

describe('texts of the locale in force', () => {
  it('fetch the table when the locale comes into force and fall back to English for a table without the text', async () => {
    setDevice(['de-DE']);
    mount();
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe(german.errors.generic));
    expect(t('errors.generic')).toBe(german.errors.generic);

    await act(() => api.setLocale('ja'));
    expect(screen.getByTestId('probe').textContent).toBe(english.errors.generic);
    expect(t('errors.generic')).toBe(english.errors.generic);
  });
});

interface PickCase {
  device: string[];
  choice: string | null;
  pick: LocaleCode | null;
  needsRestart: boolean;
  locale: LocaleCode;
  storedChoice: string | null;
  pageDir: 'ltr' | 'rtl';
  toolkitDir: 'ltr' | 'rtl';
}

describe('setLocale', () => {
  it.each<[string, PickCase]>([
    ['en to ar needs a restart', { device: ['en'], choice: null, pick: 'ar', needsRestart: true, locale: 'ar', storedChoice: 'ar', pageDir: 'ltr', toolkitDir: 'rtl' }],
    ['ar to ur does not', { device: ['ar'], choice: null, pick: 'ur', needsRestart: false, locale: 'ur', storedChoice: 'ur', pageDir: 'rtl', toolkitDir: 'rtl' }],
    ['de to fr does not', { device: ['de'], choice: null, pick: 'fr', needsRestart: false, locale: 'fr', storedChoice: 'fr', pageDir: 'ltr', toolkitDir: 'ltr' }],
    ['ur back to an English device needs a restart', { device: ['en'], choice: 'ur', pick: null, needsRestart: true, locale: 'en', storedChoice: null, pageDir: 'rtl', toolkitDir: 'ltr' }],
    ['de back to an English device does not', { device: ['en'], choice: 'de', pick: null, needsRestart: false, locale: 'en', storedChoice: null, pageDir: 'ltr', toolkitDir: 'ltr' }],
  ])('%s', async (_case, c) => {
    setDevice(c.device);
    setStored(c.choice, c.device[0] ?? null);
    mount();
    await waitFor(() => expect(api.locale).toBe(c.choice ?? c.device[0]));

    const result = await act(() => api.setLocale(c.pick));

    expect(result).toEqual({ needsRestart: c.needsRestart });
    expect(observed()).toEqual({
      locale: c.locale,
      override: c.pick,
      choice: c.storedChoice,
      lastDevice: c.device[0],
      dir: c.pageDir,
    });
    expect(getToolkitDirection()).toBe(c.toolkitDir);
  });

  it('lays the page out right-to-left from the reload after an Arabic pick', async () => {
    setDevice(['en-US']);
    const first = mount();
    await waitFor(() => expect(document.documentElement.dir).toBe('ltr'));
    await act(() => api.setLocale('ar'));
    expect(document.documentElement.dir).toBe('ltr');
    first.unmount();

    mount();
    await waitFor(() => expect(observed()).toMatchObject({ locale: 'ar', override: 'ar', dir: 'rtl' }));
  });

  it('a pick made while the start is still reading storage is kept', async () => {
    setDevice(['de-DE']);
    setStored('it', 'en');
    mount();
    await act(() => api.setLocale('fr'));
    await waitFor(() => expect(document.documentElement.dir).toBe('ltr'));
    expect(observed()).toMatchObject({ locale: 'fr', override: 'fr', choice: 'fr', lastDevice: 'de' });
  });
});

describe('useTranslation', () => {
  it('names its provider when used outside it', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useTranslation must be used inside <I18nProvider>');
  });
});
