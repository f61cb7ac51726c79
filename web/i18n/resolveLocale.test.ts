import { afterEach, describe, expect, it } from 'vitest';
import { getDeviceLocales, resolveLocale } from './resolveLocale.ts';

describe('resolveLocale', () => {
  it.each([
    [['zh-TW'], 'zh-Hant'],
    [['zh-HK'], 'zh-Hant'],
    [['zh-MO'], 'zh-Hant'],
    [['zh-Hant-CN'], 'zh-Hant'],
    [['zh_TW'], 'zh-Hant'],
    [['zh'], 'zh-Hans'],
    [['zh-CN'], 'zh-Hans'],
    [['ZH-hans-SG'], 'zh-Hans'],
    [['pt-PT'], 'pt-PT'],
    [['pt-AO'], 'pt-PT'],
    [['pt_MZ'], 'pt-PT'],
    [['pt'], 'pt-BR'],
    [['pt-BR'], 'pt-BR'],
    [['de_AT'], 'de'],
    [['DE'], 'de'],
    [['en-GB'], 'en'],
    [['ar-EG'], 'ar'],
    [['ur-PK'], 'ur'],
    [['xx-YY', 'fr-CA'], 'fr'],
    [['', 'ja-JP'], 'ja'],
    [['he-IL', 'yi'], 'en'],
    [[], 'en'],
  ])('%j resolves to %s', (tags, expected) => {
    expect(resolveLocale(tags)).toBe(expected);
  });

  it('takes the first tag that matches, not the best one', () => {
    expect(resolveLocale(['ko-KR', 'en-US', 'de'])).toBe('ko');
  });
});

describe('getDeviceLocales', () => {
  afterEach(() => {
    Reflect.deleteProperty(navigator, 'languages');
    Reflect.deleteProperty(navigator, 'language');
  });

  function fakeNavigator(languages: () => unknown, language: () => unknown) {
    Object.defineProperty(navigator, 'languages', { configurable: true, get: languages });
    Object.defineProperty(navigator, 'language', { configurable: true, get: language });
  }

  const formattingLocale = new Intl.DateTimeFormat().resolvedOptions().locale;

  it.each<[string, unknown, unknown, string[]]>([
    ['the language list', ['fr-CA', 'en'], 'fr-CA', ['fr-CA', 'en']],
    ['the one language when the list is empty', [], 'de-AT', ['de-AT']],
    ['the date-formatting locale when neither is there', undefined, '', [formattingLocale]],
  ])('reads %s', (_case, languages, language, expected) => {
    fakeNavigator(
      () => languages,
      () => language,
    );
    expect(getDeviceLocales()).toEqual(expected);
  });

  it('gives an empty list when the browser refuses to tell', () => {
    fakeNavigator(
      () => {
        throw new Error('blocked');
      },
      () => 'en',
    );
    expect(getDeviceLocales()).toEqual([]);
  });
});
