import { describe, expect, it } from 'vitest';
import { classifyIdentifier } from '../recovery/identifier.ts';
import {
  ACCOUNT_PASSWORD_MIN,
  AUTHENTICATOR_CODE_MIN,
  birthDateValid,
  birthTimeValid,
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

describe('the recovery identifier', () => {
  it.each([
    ['+49 (151) 123-4567', 'phone'],
    ['1234567', 'phone'],
    ['123456', 'neither'],
    ['a@b', 'email'],
    ['+49 151@1234567', 'email'],
    ['  ada@example.org  ', 'email'],
    ['ada', 'neither'],
    ['', 'neither'],
  ])('%j is %s', (text, kind) => {
    expect(classifyIdentifier(text)).toBe(kind);
  });
});
