import { describe, expect, it } from 'vitest';
import { chooseStartToken, isPlaceholderPlayerId, isUsableIdentifier, twoFactorLogIn, validateNickname } from './signInRules.ts';

describe('validateNickname', () => {
  it.each([
    ['three characters between blanks', '  abc  ', 'tooShort'],
    ['nothing', '', 'tooShort'],
    ['four characters', 'abcd', 'ok'],
    ['four characters between blanks', ' abcd ', 'ok'],
    ['24 characters', 'a'.repeat(24), 'ok'],
    ['25 characters', 'a'.repeat(25), 'tooLong'],
  ])('%s: %s', (_label, text, expected) => {
    expect(validateNickname(text)).toBe(expected);
  });
});

describe('isUsableIdentifier', () => {
  it.each([
    ['ada@example.com', true],
    ['  ada@example.com  ', true],
    ['a.b+c@mail.example.org', true],
    ['ada@example.c', false],
    ['ada@localhost', false],
    ['ada@@example.com', false],
    ['ada@exa mple.com', false],
    ['ada@example..com', false],
    ['ada@.example.com', false],
    ['@example.com', false],
    ['ada example@x.com', false],
    ['', false],
  ])('%j → %s', (text, expected) => {
    expect(isUsableIdentifier(text)).toBe(expected);
  });
});

describe('start token', () => {
  const HOUR = 3_600_000;
  const session = (init: { playerId?: string; token?: string | null; tokenUnreadable?: boolean; ageMs?: number | null }) => ({
    playerId: init.playerId ?? 'p-1',
    token: init.token === undefined ? 'tok' : init.token,
    ...(init.tokenUnreadable ? { tokenUnreadable: true } : {}),
    tokenIssuedAt: init.ageMs === null ? null : Date.now() - (init.ageMs ?? 0),
    nickname: null,
    imageUrl: null,
  });

  it.each([
    ['a token 22 hours old is used', {}, 22 * HOUR, { use: 'tok' }],
    ['a token 25 hours old is renewed', {}, 25 * HOUR, 'renew'],
    ['a token without an issued time is renewed', {}, null, 'renew'],
    ['a session without a token is renewed', { token: null }, 0, 'renew'],
    ['a placeholder with an old token gets none', { playerId: 'placeholder-0a1b2c3d' }, 25 * HOUR, 'none'],
    ['a placeholder with a fresh token uses it', { playerId: 'placeholder-0a1b2c3d' }, HOUR, { use: 'tok' }],
    // Renewing without the token would be refused, and a refusal signs the member out for good.
    ['a token the secret store would not give is left unread, not renewed', { token: null, tokenUnreadable: true }, 25 * HOUR, 'unread'],
    ['so is a placeholder\'s', { playerId: 'placeholder-0a1b2c3d', token: null, tokenUnreadable: true }, HOUR, 'unread'],
  ])('%s', (_label, init, ageMs, expected) => {
    expect(chooseStartToken(session({ ...init, ageMs }))).toEqual(expected);
  });

  it('knows a placeholder id by its prefix only', () => {
    expect([isPlaceholderPlayerId('placeholder-x'), isPlaceholderPlayerId('x-placeholder-')]).toEqual([true, false]);
  });
});

describe('second factor asked', () => {
  it('defaults to the authenticator, and to the one method when no list comes', () => {
    const base = { requiresTwoFactor: true, twoFactorSentTo: null, twoFactorPhone: null, uniquePlayerId: null, token: null, nickname: null };
    expect(twoFactorLogIn({ ...base, twoFactorMethod: null, twoFactorMethods: null })).toMatchObject({
      twoFactorMethod: 'authenticator',
      twoFactorMethods: ['authenticator'],
    });
    expect(twoFactorLogIn({ ...base, twoFactorMethod: 'sms', twoFactorMethods: null }).twoFactorMethods).toEqual(['sms']);
  });
});
