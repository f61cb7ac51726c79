import { describe, expect, it } from 'vitest';
import { t } from '../i18n/index.ts';
import { formatTalkDuration, languageBase, sessionDuration, sessionTitle, toggledModes } from './format.ts';
import { dispositionFileName } from './downloadDocument.ts';

describe('talk formatters', () => {
  it.each([
    [0, '0 s'], [29.4, '29 s'], [29.5, '1 min'], [30, '1 min'], [89, '1 min'], [90, '2 min'], [3569, '59 min'],
    [3570, '1 h'], [3629, '1 h'], [3630, '1 h 1 min'], [7169, '1 h 59 min'], [7170, '2 h'], [7229, '2 h'], [-5, '0 s'],
  ])('duration %s s is %s', (seconds, text) => {
    expect(formatTalkDuration(seconds, t)).toBe(text);
  });

  it('titles untitled records by whether they run', () => {
    expect(sessionTitle({ name: null, endedUtc: '2026-01-01T00:00:00Z' }, t)).toBe('Untitled conversation');
    expect(sessionTitle({ name: null, endedUtc: null }, t)).toBe('Conversation in progress');
    expect(sessionTitle({ name: 'Plans', endedUtc: null }, t)).toBe('Plans');
  });

  it('measures only ended records with a positive length', () => {
    expect(sessionDuration({ startedUtc: '2026-01-01T10:00:00Z', endedUtc: '2026-01-01T10:01:00.600Z' })).toBe(61);
    expect(sessionDuration({ startedUtc: '2026-01-01T10:00:00Z', endedUtc: null })).toBeNull();
    expect(sessionDuration({ startedUtc: '2026-01-01T10:00:00Z', endedUtc: '2026-01-01T10:00:00Z' })).toBeNull();
  });

  it.each([['pt', 'pt-BR', true], ['zh-Hans', 'zh_Hant', true], [' DE ', 'de', true], ['en', 'de', false]])('%s and %s share a base: %s', (a, b, same) => {
    expect(languageBase(a) === languageBase(b)).toBe(same);
  });

  it('toggles modes and chooses all four when none would remain', () => {
    expect(toggledModes(['Text', 'Voice', 'Video', 'RealLife'], 'Voice')).toEqual(['Text', 'Video', 'RealLife']);
    expect(toggledModes(['Voice'], 'Voice')).toEqual(['Text', 'Voice', 'Video', 'RealLife']);
    expect(toggledModes(['Video'], 'Text')).toEqual(['Text', 'Video']);
  });

  it.each([
    ['attachment; filename="Plans.html"', 'Plans.html'],
    ['attachment; FILENAME=plain.html; size=3', 'plain.html'],
    ['attachment; filename=" spaced .html"', 'spaced .html'],
    ['attachment; filename=""', null],
    ['attachment', null],
    [null, null],
  ])('file name of %s', (header, name) => {
    expect(dispositionFileName(header)).toBe(name);
  });
});
