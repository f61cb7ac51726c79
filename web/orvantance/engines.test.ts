import { describe, expect, it } from 'vitest';
import { t } from '../i18n/index.ts';
import { chartHelpTopic, engineRoute, isBirthChartEngineKey, readingKeyOf, routeHref } from './engines.ts';
import { contextLine, engineName, facetName, missingInputText, strengthWord } from './words.ts';

const scope = { scopeKind: 'Identity' as const, scopeId: 'id-1' };
const scopeQuery = { scopeKind: 'Identity', scopeId: 'id-1' };

describe('the engine table', () => {
  it.each([
    ['Skills', 'Skills', '/orvantance/skills', {}, 'skills', null],
    ['Interests', 'Interests', '/orvantance/interests', {}, 'interests', null],
    ['Separation', 'Degrees of separation', '/orvantance/separation', {}, 'separation', null],
    ['Contacts', 'Contacts', '/orvantance/contacts', {}, 'contacts', null],
    ['Music', 'Music', '/orvantance/music', {}, 'music', null],
    ['Astrology', 'Western Astrology', '/orvantance/chart/Astrology', {}, 'astrology', 'astrology'],
    ['FourPillars', 'Chinese Astrology', '/orvantance/chart/FourPillars', {}, 'fourPillars', 'fourPillars'],
    ['Jyotish', 'Indian Astrology', '/orvantance/chart/Jyotish', {}, 'jyotish', 'jyotish'],
    ['HumanDesign', 'Human Design', '/orvantance/chart/HumanDesign', {}, 'humanDesign', 'humanDesign'],
    ['Vinyl', 'Vinyl', '/orvantance/external', { key: 'Vinyl' }, 'vinyl', null],
    ['constructor', 'constructor', '/orvantance/external', { key: 'constructor' }, 'constructor', null],
  ])('%s', (key, name, pathname, extra, readingKey, helpTopic) => {
    expect(engineName(key, t)).toBe(name);
    expect(engineRoute(key, scope)).toEqual({ pathname, params: { ...scopeQuery, ...extra } });
    expect(readingKeyOf(key)).toBe(readingKey);
    expect(chartHelpTopic(key)).toBe(helpTopic);
    expect(isBirthChartEngineKey(key)).toBe(pathname.startsWith('/orvantance/chart/'));
  });

  it('carries the circle context and encodes the external key in the query', () => {
    const route = engineRoute('A&b=c', scope, { membershipId: 'm-1', identityId: null, name: 'Choir & friends' });
    expect(route.params).toEqual({ ...scopeQuery, membershipId: 'm-1', name: 'Choir & friends', key: 'A&b=c' });
    expect(routeHref(route)).toBe('/orvantance/external?scopeKind=Identity&scopeId=id-1&membershipId=m-1&name=Choir+%26+friends&key=A%26b%3Dc');
  });

  it('names the three facets and shows any other as sent', () => {
    expect(['Friendship', 'Work', 'Chemistry', 'Family'].map((f) => facetName(f, t))).toEqual(['Friendship', 'Work', 'Chemistry', 'Family']);
  });
});

describe('the inputs table', () => {
  it.each([
    [['skills'], 'Skills', 'add skills'],
    [['interests'], 'Skills', 'add interests'],
    [['terms'], 'Interests', 'add interests'],
    [['terms'], 'Skills', 'add skills'],
    [['terms'], 'Vinyl', 'add skills'],
    [['birthChart'], 'Astrology', 'add your birth time and place'],
    [['phone'], 'Contacts', 'verify your number first'],
    [['email'], 'Contacts', 'verify your email first'],
    [['contacts'], 'Contacts', 'verify your number first'],
    [['music'], 'Music', 'connect a source'],
    [['spotify', 'birthChart', 'phone'], 'Astrology', 'add your birth time and place'],
    [['spotify', 'calendar'], 'Vinyl', 'set up first'],
    [[], 'Vinyl', 'set up first'],
  ])('%j for %s reads "%s"', (inputs, key, text) => {
    expect(missingInputText(inputs, key, t)).toBe(text);
  });
});

describe('words of a match', () => {
  it.each([
    [100, 'Perfect'],
    [95, 'Perfect'],
    [94.9, 'Strong'],
    [75, 'Strong'],
    [74.9, 'Solid'],
    [50, 'Solid'],
    [49.9, 'Faint'],
    [0, 'Faint'],
  ])('strength %d is "%s"', (strength, word) => {
    expect(strengthWord(strength, t)).toBe(word);
  });

  it.each([
    ['Circle', 'Choir', 'Choir'],
    ['Circle', null, ''],
    ['NearbyInCircle', 'Choir', 'Choir · nearby'],
    ['NearbyInCircle', null, 'nearby'],
    ['Nearby', 'Choir', 'nearby'],
    ['GameSession', 'Chess night', 'Chess night'],
    ['GameSession', null, 'in a game'],
    ['Contacts', null, 'in your contacts'],
    ['Connection', 'ignored', 'between the two of you'],
    ['Festival', 'Fields', 'Fields'],
    // A name written right to left keeps to itself in the lines it starts.
    ['Circle', 'جوقة', '\u2068جوقة\u2069'],
    ['GameSession', 'ليلة شطرنج', '\u2068ليلة شطرنج\u2069'],
    ['NearbyInCircle', 'جوقة', '\u2068جوقة\u2069 · nearby'],
  ])('%s with name %s reads "%s"', (contextKind, contextName, line) => {
    expect(contextLine({ contextKind, contextName }, t)).toBe(line);
  });
});
