import { describe, expect, it } from 'vitest';
import { ApiError } from './apiError.ts';
import { actionErrorText, errorText, failureOf, keyErrorText, shortErrorText, storedErrorText, storeErrorText, type FailureReading } from './errorText.ts';
import { answerTooLargeError } from './exchange.ts';

const t = (key: string): string => `<${key}>`;

const withServerText = new ApiError('client', 'diag', { status: 409, serverMessage: 'Taken', code: 'nickname_taken' });
const codeOnly = new ApiError('client', 'diag', { status: 400, code: 'bad' });
const timeout = new ApiError('timeout', 'diag');
const parse = new ApiError('parse', 'diag');
const precondition = new Error('Sign in again to change this.');
const tooLarge = answerTooLargeError('/api/mobile/identities');

describe('error texts', () => {
  it.each([
    ['server text with code', withServerText, 'Taken (nickname_taken)', 'Taken', 'Taken', 'Taken (nickname_taken)', 'errors.generic'],
    ['key with code', codeOnly, '<errors.generic> (bad)', '<errors.generic>', 'errors.generic', '<errors.generic> (bad)', 'errors.generic'],
    ['time-out', timeout, '<errors.network>', '<errors.network>', 'errors.network', '<errors.network>', 'errors.network'],
    ['parse', parse, '<errors.generic>', '<errors.generic>', 'errors.generic', '<errors.generic>', 'errors.generic'],
    ['an answer too large to read', tooLarge, '<errors.tooLarge>', '<errors.tooLarge>', 'errors.tooLarge', '<errors.tooLarge>', 'errors.tooLarge'],
    ['a failure before any request', precondition, '<errors.generic>', '<errors.generic>', 'errors.generic', 'Sign in again to change this.', 'errors.generic'],
    ['a thrown non-error', 'boom', '<errors.generic>', '<errors.generic>', 'errors.generic', '<errors.generic>', 'errors.generic'],
  ])('%s', (_label, error, screen, short, store, action, key) => {
    expect(errorText(error, t)).toBe(screen);
    expect(shortErrorText(error, t)).toBe(short);
    expect(storeErrorText(error)).toBe(store);
    expect(actionErrorText(error, t)).toBe(action);
    expect(keyErrorText(error)).toBe(key);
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

describe('a failure read a screen\'s own way', () => {
  const upload = new ApiError('client', 'That picture could not be uploaded.', { status: 413, code: 'image_upload_failed' });
  const serverDown = new ApiError('server', 'diag', { status: 503 });
  const identityTab: FailureReading = { t, unsaid: 'message', ownMessage: true, fallback: 'Picture failed' };
  const ownFallback: FailureReading = { t, unsaid: () => 'Could not verify', fallback: 'Could not verify' };
  const byKind: FailureReading = { t, unsaid: (error) => `<kind ${error.kind}>`, fallback: 'Unreachable' };
  const talkChat: FailureReading = { t, unsaid: 'message', ownMessage: true, fallback: 'not an error' };

  it.each([
    ['the identity tab: the upload\'s own words and its code', identityTab, upload, 'That picture could not be uploaded.', 'image_upload_failed'],
    ['the identity tab: the server\'s words come first', identityTab, withServerText, 'Taken', 'nickname_taken'],
    ['the identity tab: a precondition\'s message', identityTab, precondition, 'Sign in again to change this.', null],
    ['the identity tab: nothing to say', identityTab, 'boom', 'Picture failed', null],
    ['the identity tab: an answer too large to read, in words for members', identityTab, tooLarge, '<errors.tooLarge>', null],
    ['the card\'s own text when the server said nothing', ownFallback, codeOnly, 'Could not verify', 'bad'],
    ['the card\'s own text for a failure without a request', ownFallback, precondition, 'Could not verify', null],
    ['a text by the kind of failure', byKind, serverDown, '<kind server>', null],
    ['a text by the kind, unless the server spoke', byKind, withServerText, 'Taken', 'nickname_taken'],
    ['the last resort for anything else', byKind, 'boom', 'Unreachable', null],
    ['a library\'s error by its own words', talkChat, new Error('channel gone'), 'channel gone', null],
    ['an empty message falls to the last resort', talkChat, new Error(''), 'not an error', null],
  ])('%s', (_label, reading, error, text, code) => {
    expect(failureOf(error, reading)).toEqual({ text, code });
  });
});
