import { describe, expect, it } from 'vitest';
import type { StoredBirthChart } from './accountStatus.ts';
import {
  birthDateValid,
  birthSummary,
  birthTimeValid,
  chartChanged,
  chartToSave,
  draftFrom,
  isLocating,
  shownZone,
  withPick,
  withPlaceText,
} from './birthRules.ts';

const PARIS = { name: 'Paris, France', latitude: 48.8566, longitude: 2.3522, timeZoneId: 'Europe/Paris' };
const stored: StoredBirthChart = { birthTimeLocal: '07:05', birthPlace: 'Osaka, Japan', timeZoneId: 'Asia/Tokyo', placeResolved: true };

describe('a picked birth place', () => {
  it('is dropped once the place text is another town, so its coordinates never go with that name', () => {
    const picked = withPick(draftFrom(null), PARIS);
    expect(chartToSave(picked)).toEqual({ birthTimeLocal: '', birthPlace: 'Paris, France', latitude: 48.8566, longitude: 2.3522, timeZoneId: 'Europe/Paris' });

    const retyped = withPlaceText(picked, 'Lyon');
    expect(retyped.picked).toBeNull();
    expect(chartToSave(retyped)).toEqual({ birthTimeLocal: '', birthPlace: 'Lyon' });
    expect(shownZone(null, retyped)).toBeNull();
  });

  it('stays while the text is the picked name, blanks at the ends aside', () => {
    const picked = withPlaceText(withPick(draftFrom(null), PARIS), '  Paris, France ');
    expect(picked.picked).toEqual(PARIS);
    expect(chartToSave(picked)).toMatchObject({ birthPlace: 'Paris, France', timeZoneId: 'Europe/Paris' });
    // Typing the name back after changing it does not bring the coordinates back: only a pick does.
    expect(withPlaceText(withPlaceText(picked, 'Pari'), 'Paris, France').picked).toBeNull();
  });
});

describe('the time-and-place editor', () => {
  it.each([
    ['the stored values', draftFrom(stored), false],
    ['a new time', { ...draftFrom(stored), time: '08:00' }, true],
    ['the stored place with blanks', { ...draftFrom(stored), place: ' Osaka, Japan ' }, false],
    ['a new place', withPlaceText(draftFrom(stored), 'Tokyo'), true],
    ['a pick of the same name', withPick(draftFrom(stored), { ...PARIS, name: 'Osaka, Japan' }), true],
  ])('with %s counts as changed: %s', (_case, draft, changed) => {
    expect(chartChanged(stored, draft)).toBe(changed);
  });

  it('shows the pick zone, else the stored zone for the stored place, else none; locating only for an unlocated stored place', () => {
    expect(shownZone(stored, draftFrom(stored))).toBe('Asia/Tokyo');
    expect(shownZone(stored, withPlaceText(draftFrom(stored), 'Osaka'))).toBeNull();
    expect(shownZone(stored, withPick(draftFrom(stored), PARIS))).toBe('Europe/Paris');
    expect(shownZone({ ...stored, birthPlace: '' }, { time: '', place: '', picked: null })).toBeNull();

    const unlocated = { ...stored, timeZoneId: null, placeResolved: false };
    expect(isLocating(unlocated, draftFrom(unlocated))).toBe(true);
    expect(isLocating(unlocated, withPlaceText(draftFrom(unlocated), 'Kyoto'))).toBe(false);
    expect(isLocating(unlocated, withPick(draftFrom(unlocated), { ...PARIS, name: 'Osaka, Japan' }))).toBe(false);
    expect(isLocating(stored, draftFrom(stored))).toBe(false);
  });
});

describe('the stored birth data line', () => {
  it('joins the long date with the time and place that are there', () => {
    expect(birthSummary('1990-12-10', stored, 'en')).toBe('December 10, 1990 · 07:05 · Osaka, Japan');
    expect(birthSummary('1990-12-10', null, 'de')).toBe('10. Dezember 1990');
    expect(birthSummary('1990-01-01', { ...stored, birthTimeLocal: '' }, 'en')).toBe('January 1, 1990 · Osaka, Japan');
  });

  it('shows a stored date that is no day as it is stored, never as the day it would roll over to', () => {
    expect(birthSummary('1990-02-31', null, 'en')).toBe('1990-02-31');
  });
});

describe('birth date and time', () => {
  it.each([
    ['', true],
    ['  ', true],
    ['2000-01-01', true],
    [' 2000-01-01 ', true],
    // Whether the day exists is the backend's to judge.
    ['2000-02-31', true],
    ['2000-1-1', false],
    ['01.01.2000', false],
  ])('the birth date %j is valid: %s', (text, valid) => {
    expect(birthDateValid(text)).toBe(valid);
  });

  it.each([
    ['', true],
    ['00:00', true],
    ['07:05', true],
    ['23:59', true],
    ['24:00', false],
    ['7:05', false],
    ['12:60', false],
    ['1205', false],
  ])('the birth time %j is valid: %s', (text, valid) => {
    expect(birthTimeValid(text)).toBe(valid);
  });
});
