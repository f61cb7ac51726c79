import { describe, expect, it } from 'vitest';
import { validateNickname } from '../../state/auth.tsx';
import { arrivalSubtitle, nicknameError, showsNicknameCounter, type ArrivalHints } from './profileRules.ts';

describe('nickname field', () => {
  it.each([
    // typed text, touched → error key (null: no error shown)
    ['  abc  ', false, null],
    ['  abc  ', true, 'profile.nameTooShort'],
    ['abcd', true, null],
    ['a'.repeat(24), true, null],
    ['a'.repeat(25), false, null],
    ['a'.repeat(25), true, 'profile.nameTooLong'],
    ['', true, 'profile.nameTooShort'],
  ])('%j touched=%s shows %s', (text, touched, key) => {
    expect(nicknameError(validateNickname(text), touched)?.key ?? null).toBe(key);
  });

  it('names the limits in its messages', () => {
    expect(nicknameError('tooShort', true)?.params).toEqual({ min: 4 });
    expect(nicknameError('tooLong', true)?.params).toEqual({ max: 24 });
  });

  it.each([
    [16, false],
    [17, true],
    [24, true],
  ])('with %s characters the counter shows: %s', (length, shown) => {
    expect(showsNicknameCounter('x'.repeat(length))).toBe(shown);
  });
});

describe('arrivalSubtitle', () => {
  const none: ArrivalHints = { linkPreview: null, circlePreview: null, circleInAddress: false, joinToken: false };
  it.each<[string, Partial<ArrivalHints>, string | null, string | undefined]>([
    ['nothing known', {}, null, undefined],
    ['a circle link with its name', { linkPreview: { target: 'circle', circleName: 'Choir', name: 'Ana' }, joinToken: true }, 'profile.subtitleInCircleNamed', 'Choir'],
    ['an identity link', { linkPreview: { target: 'identity', name: 'Ana' }, joinToken: true }, 'profile.subtitleToPerson', 'Ana'],
    [
      'a circle link before the address circle',
      { linkPreview: { target: 'circle', circleName: 'Choir' }, circlePreview: { name: 'Chess' }, circleInAddress: true },
      'profile.subtitleInCircleNamed',
      'Choir',
    ],
    ['a circle link without a name falls to the circle preview', { linkPreview: { target: 'circle', name: 'Ana' }, circlePreview: { name: 'Chess' } }, 'profile.subtitleInCircleNamed', 'Chess'],
    ['an identity link without a name and a token', { linkPreview: { target: 'identity', name: '  ' }, joinToken: true }, 'profile.subtitleInCircle', undefined],
    ['a circle in the address, preview not there yet', { circleInAddress: true }, 'profile.subtitleInCircle', undefined],
    ['a token whose preview failed', { joinToken: true }, 'profile.subtitleInCircle', undefined],
  ])('%s', (_case, hints, key, name) => {
    const subtitle = arrivalSubtitle({ ...none, ...hints });
    expect(subtitle?.key ?? null).toBe(key);
    expect(subtitle?.params?.name).toBe(name);
  });
});
