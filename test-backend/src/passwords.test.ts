import { describe, expect, it } from 'vitest';
import { hashPassword, passwordMatches } from './passwords.ts';

describe('passwords', () => {
  it('are kept as salted hashes that hold nothing of the password', () => {
    const first = hashPassword('pw-secret');
    const second = hashPassword('pw-secret');
    expect(first).toMatch(/^scrypt\$[A-Za-z0-9_-]{22}\$[A-Za-z0-9_-]{43}$/);
    expect(second).not.toBe(first);
    expect(first).not.toContain('pw-secret');
  });

  it.each([
    ['the same password', 'pw-secret', 'pw-secret', true],
    ['the same letters in another Unicode form', 'caf\u00e9', 'cafe\u0301', true],
    ['another case', 'pw-secret', 'pw-secreT', false],
    ['an empty password', 'pw-secret', '', false],
    ['a trailing blank', 'pw-secret', 'pw-secret ', false],
  ])('%s: %j typed as %j matches', (_label, kept, typed, matches) => {
    expect(passwordMatches(typed, hashPassword(kept))).toBe(matches);
  });

  it.each([
    ['no account', null],
    ['the password kept as it stands', 'pw-secret'],
    ['another scheme', `plain$${'a'.repeat(22)}$pw-secret`],
    ['a cut hash', hashPassword('pw-secret').slice(0, -4)],
  ])('match nothing against %s', (_label, stored) => {
    expect(passwordMatches('pw-secret', stored)).toBe(false);
  });
});
