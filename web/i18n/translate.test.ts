import { describe, expect, it } from 'vitest';
import german from './locales/de.json';
import english from './locales/en.json';
import { loadTable, type Table } from './tables.ts';
import { setLocaleInForce, t, translateWith } from './translate.ts';

const ENGLISH_FIXTURE: Table = {
  app: {
    presence: { rungOne: 'One person nearby', rungMany: '{{count}} people nearby' },
    tabs: { connect: 'Connect' },
  },
  greeting: '{{name}} meets {{other}}',
};
const GERMAN_FIXTURE: Table = {
  app: { presence: { rungMany: '{{count}} Personen in der Nähe' }, tabs: {} },
};
const CHAIN = [GERMAN_FIXTURE, ENGLISH_FIXTURE];

describe('translateWith: lookup and fallback', () => {
  it.each([
    ['a text of the locale', 'app.presence.rungMany', '{{count}} Personen in der Nähe'],
    ['a text only English has', 'app.presence.rungOne', 'One person nearby'],
    ['a group in the locale, a text in English', 'app.tabs.connect', 'Connect'],
    ['an unknown key', 'app.presence.rungFew', 'app.presence.rungFew'],
    ['a group key', 'app.tabs', 'app.tabs'],
    ['a top-level group key', 'app', 'app'],
    ['a key that runs past a text', 'app.tabs.connect.more', 'app.tabs.connect.more'],
    ['a key naming an inherited property', 'constructor', 'constructor'],
    ['a nested inherited property', 'app.toString', 'app.toString'],
    ['an empty key', '', ''],
  ])('%s', (_case, key, expected) => {
    expect(translateWith(CHAIN, key)).toBe(expected);
  });

  it('falls back to English when the locale has no table yet', () => {
    expect(translateWith([undefined, ENGLISH_FIXTURE], 'app.tabs.connect')).toBe('Connect');
  });
});

describe('translateWith: placeholders', () => {
  it.each([
    ['a count', 'app.presence.rungMany', { count: 3 }, '3 Personen in der Nähe'],
    ['zero and false as text', 'greeting', { name: 0, other: false }, '0 meets false'],
    ['a name not among the params stays', 'greeting', { name: 'Ada' }, 'Ada meets {{other}}'],
    ['params that name nothing in the text', 'app.presence.rungOne', { count: 3 }, 'One person nearby'],
    ['a value that looks like a placeholder is not expanded', 'greeting', { name: '{{other}}', other: 'Bo' }, '{{other}} meets Bo'],
    ['replacement patterns in a value are literal', 'greeting', { name: '$&', other: "$'" }, "$& meets $'"],
    ['inherited names are not params', 'greeting', Object.assign(Object.create({ other: 'X' }), { name: 'Ada' }), 'Ada meets {{other}}'],
  ])('%s', (_case, key, params, expected) => {
    expect(translateWith(CHAIN, key, params)).toBe(expected);
  });

  it.each([
    ['a value ending in a stop before the text\'s stop', 'Until {{date}}.', { date: '16 дек. 2026 г.' }, 'Until 16 дек. 2026 г.'],
    ['a value without a stop keeps the text\'s', 'Until {{date}}.', { date: 'Dec 16' }, 'Until Dec 16.'],
    ['a stop elsewhere in the text stays', '{{date}}, then.', { date: '16 дек.' }, '16 дек., then.'],
    ['an ellipsis in the value is left as written', '{{name}}.', { name: 'Wait..' }, 'Wait...'],
  ])('%s', (_case, text, params, expected) => {
    expect(translateWith([{ x: text }], 'x', params)).toBe(expected);
  });

  it('leaves placeholders alone without params', () => {
    expect(translateWith(CHAIN, 'greeting')).toBe('{{name}} meets {{other}}');
  });

  it('fills placeholders of a text that fell back to English', () => {
    expect(translateWith([{}, { a: { b: 'Hi {{name}}' } }], 'a.b', { name: 'Ada' })).toBe('Hi Ada');
  });
});

describe('translateWith: values from members', () => {
  const SENTENCE = [{ x: 'Invited by {{name}} to a {{type}}' }];
  const RLO = '\u202E';
  const PDF = '\u202C';
  const [FSI, PDI] = ['\u2068', '\u2069'];

  it.each([
    ['a Latin name in a left-to-right sentence as it is', false, 'Ann', 'Invited by Ann to a club'],
    ['a name with an override without it', false, `Ann${RLO}gnp.exe${PDF}`, 'Invited by Anngnp.exe to a club'],
    ['a name with an override left open without it', false, `${RLO}Ann`, 'Invited by Ann to a club'],
    ['an override in a Hebrew name dropped, the name isolated', false, `${RLO}שרה`, `Invited by ${FSI}שרה${PDI} to a club`],
    ['a Hebrew name isolated', false, 'שרה!', `Invited by ${FSI}שרה!${PDI} to a club`],
    ['a stray close dropped, an open isolate closed', false, `A${PDI}b${FSI}c`, `Invited by ${FSI}Ab${FSI}c${PDI}${PDI} to a club`],
    ['a Latin name in a right-to-left sentence isolated', true, 'Ann', `Invited by ${FSI}Ann${PDI} to a club`],
    ['a link in a right-to-left sentence as it is', true, 'https://example.test/join/abc_12', 'Invited by https://example.test/join/abc_12 to a club'],
    ['a link that ends in a stop isolated', true, 'https://example.test/a.', `Invited by ${FSI}https://example.test/a.${PDI} to a club`],
  ])('puts %s', (_case, rtl, name, expected) => {
    expect(translateWith(SENTENCE, 'x', { name, type: 'club' }, rtl)).toBe(rtl ? expected.replace('club', `${FSI}club${PDI}`) : expected);
  });

  it('keeps numbers as they are and a long value clamped', () => {
    expect(translateWith([{ x: '{{count}} of {{name}}' }], 'x', { count: 3, name: 'x'.repeat(5000) }, true)).toBe(
      `3 of ${FSI}${'x'.repeat(999)}\u2026${PDI}`,
    );
  });

  it('isolates in Arabic and Urdu through t, and not in English', async () => {
    await Promise.all([loadTable('ar'), loadTable('ur')]);
    for (const [code, isolated] of [['ar', true], ['ur', true], ['en', false]] as const) {
      setLocaleInForce(code);
      expect(t('app.links.connected', { name: 'Ann' }).includes(`${FSI}Ann${PDI}`)).toBe(isolated);
    }
    setLocaleInForce('en');
  });
});

describe('t outside React', () => {
  it('follows the locale in force and falls back to English for a table that lacks the key', async () => {
    await loadTable('de');
    setLocaleInForce('de');
    expect(t('errors.generic')).toBe(german.errors.generic);
    setLocaleInForce('ja');
    expect(t('errors.generic')).toBe(english.errors.generic);
    setLocaleInForce('en');
  });
});

describe('translateWith: the forms a count takes', () => {
  const RUSSIAN: Table = { members: { one: '{{count}} участник', few: '{{count}} участника', many: '{{count}} участников', other: '{{count}} участника' } };
  const ENGLISH: Table = { members: { one: '{{count}} member', other: '{{count}} members' }, plain: '{{count}} of them' };

  it.each([
    [1, '1 участник'],
    [21, '21 участник'],
    [3, '3 участника'],
    [5, '5 участников'],
    [12, '12 участников'],
    [0, '0 участников'],
    [1.5, '1.5 участника'],
  ])('takes the Russian form of %s', (count, expected) => {
    expect(translateWith([RUSSIAN, ENGLISH], 'members', { count }, false, 'ru')).toBe(expected);
  });

  it('reads a count given as digits', () => {
    expect(translateWith([RUSSIAN], 'members', { count: '22' }, false, 'ru')).toBe('22 участника');
  });

  it('takes English forms while the locale has no table, `other` where English has no such form', () => {
    expect(translateWith([undefined, ENGLISH], 'members', { count: 1 }, false, 'ru')).toBe('1 member');
    expect(translateWith([undefined, ENGLISH], 'members', { count: 5 }, false, 'ru')).toBe('5 members');
  });

  // English shown in the locale's place (its table not there yet, or a text missing from it)
  // follows English rules: Russian calls 21 "one", French calls 0 and 1.5 "one".
  it.each([
    ['ru', 21, '21 members'],
    ['fr', 0, '0 members'],
    ['fr', 1.5, '1.5 members'],
    ['ar', 2, '2 members'],
  ])('takes the English form in %s for %s when the text comes from English', (locale, count, expected) => {
    expect(translateWith([undefined, ENGLISH], 'members', { count }, false, locale)).toBe(expected);
    expect(translateWith([{}, ENGLISH], 'members', { count }, false, locale)).toBe(expected);
  });

  it('takes `other` without a count, and leaves a text of one form as it is', () => {
    expect(translateWith([ENGLISH], 'members')).toBe('{{count}} members');
    expect(translateWith([ENGLISH], 'members', { name: 'x' })).toBe('{{count}} members');
    expect(translateWith([ENGLISH], 'plain', { count: 1 })).toBe('1 of them');
  });

  it('uses the forms of the locale in force', async () => {
    await loadTable('ru');
    setLocaleInForce('ru');
    try {
      expect([1, 2, 5, 21].map((count) => t('app.circles.members', { count }))).toEqual(['1 участник', '2 участника', '5 участников', '21 участник']);
    } finally {
      setLocaleInForce('en');
    }
  });
});
