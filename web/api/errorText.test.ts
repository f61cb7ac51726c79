import { describe, expect, it } from 'vitest';
import { ApiError } from './apiError.ts';
import { actionErrorText, errorText, shortErrorText, storedErrorText, storeErrorText } from './errorText.ts';

const t = (key: string): string => `<${key}>`;

const withServerText = new ApiError('client', 'diag', { status: 409, serverMessage: 'Taken', code: 'nickname_taken' });
const codeOnly = new ApiError('client', 'diag', { status: 400, code: 'bad' });
const timeout = new ApiError('timeout', 'diag');
const parse = new ApiError('parse', 'diag');
const precondition = new Error('Sign in again to change this.');

describe('error texts', () => {
  it.each([
    ['server text with code', withServerText, 'Taken (nickname_taken)', 'Taken', 'Taken', 'Taken (nickname_taken)'],
    ['key with code', codeOnly, '<errors.generic> (bad)', '<errors.generic>', 'errors.generic', '<errors.generic> (bad)'],
    ['time-out', timeout, '<errors.network>', '<errors.network>', 'errors.network', '<errors.network>'],
    ['parse', parse, '<errors.generic>', '<errors.generic>', 'errors.generic', '<errors.generic>'],
    ['a failure before any request', precondition, '<errors.generic>', '<errors.generic>', 'errors.generic', 'Sign in again to change this.'],
    ['a thrown non-error', 'boom', '<errors.generic>', '<errors.generic>', 'errors.generic', '<errors.generic>'],
  ])('%s', (_label, error, screen, short, store, action) => {
    expect(errorText(error, t)).toBe(screen);
    expect(shortErrorText(error, t)).toBe(short);
    expect(storeErrorText(error)).toBe(store);
    expect(actionErrorText(error, t)).toBe(action);
  });

  it('leaves the code out of the action text on request', () => {
    expect(actionErrorText(withServerText, t, false)).toBe('Taken');
  });

  it.each([
    ['errors.server', '<errors.server>'],
    ['Nickname already taken', 'Nickname already taken'],
    ['errorsX', 'errorsX'],
  ])('shows the stored text %j as %j', (stored, shown) => {
    expect(storedErrorText(stored, t)).toBe(shown);
  });

  it('translates in the locale in force when no t is given', () => {
    expect(errorText(parse)).toBe('Something went wrong. Please try again.');
  });
});
