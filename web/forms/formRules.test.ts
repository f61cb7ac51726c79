import { describe, expect, it } from 'vitest';
import {
  ACCOUNT_PASSWORD_MIN,
  AUTHENTICATOR_CODE_MIN,
  claimReady,
  codeReady,
  keyForClipboard,
  newPasswordReady,
  passwordsDiffer,
  PHONE_CODE_MIN,
  phoneTextReady,
  RECOVERY_PASSWORD_MIN,
} from './formRules.ts';

describe('phone numbers and codes', () => {
  it.each([
    ['+491511', false],
    ['+4915112', true],
    ['  +491511  ', false],
    ['0151 1234', true],
  ])('the phone text %j is ready to get a code: %s', (text, ready) => {
    expect(phoneTextReady(text)).toBe(ready);
  });

  it.each([
    ['123', PHONE_CODE_MIN, false],
    ['1234', PHONE_CODE_MIN, true],
    [' 123 ', PHONE_CODE_MIN, false],
    ['12345', AUTHENTICATOR_CODE_MIN, false],
    ['123456', AUTHENTICATOR_CODE_MIN, true],
    // A blank in the middle counts; only the ends are trimmed.
    ['123 45', AUTHENTICATOR_CODE_MIN, true],
    ['  12345  ', AUTHENTICATOR_CODE_MIN, false],
  ])('the code %j with a minimum of %i is ready: %s', (code, min, ready) => {
    expect(codeReady(code, min)).toBe(ready);
  });

  it('copies a key shown in groups without its blanks', () => {
    expect(keyForClipboard('JBSW Y3DP EHPK 3PXP\n')).toBe('JBSWY3DPEHPK3PXP');
  });
});

describe('passwords', () => {
  it.each([
    ['1234567', '1234567', ACCOUNT_PASSWORD_MIN, false],
    ['12345678', '12345678', ACCOUNT_PASSWORD_MIN, true],
    ['12345', '12345', RECOVERY_PASSWORD_MIN, false],
    ['123456', '123456', RECOVERY_PASSWORD_MIN, true],
    ['123456', '123457', RECOVERY_PASSWORD_MIN, false],
  ])('%j repeated as %j with a minimum of %i may be saved: %s', (password, repeat, min, ready) => {
    expect(newPasswordReady(password, repeat, min)).toBe(ready);
  });

  it.each([
    ['secret', '', false],
    ['secret', 'secre', true],
    ['secret', 'secret', false],
  ])('%j against the repeat %j says they differ: %s', (password, repeat, differ) => {
    expect(passwordsDiffer(password, repeat)).toBe(differ);
  });

  it.each([
    ['ada@example.org', '1234567', false],
    ['ada@example.org', '12345678', true],
    ['ada.example.org', '12345678', false],
  ])('the claim of %j with %j may be saved: %s', (email, password, ready) => {
    expect(claimReady(email, password)).toBe(ready);
  });
});
