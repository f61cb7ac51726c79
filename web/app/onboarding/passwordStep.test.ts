import { describe, expect, it } from 'vitest';
import type { LogInResult } from '../../state/auth.tsx';
import {
  afterAttempt,
  afterChannelRequest,
  channelCaption,
  codeHint,
  codeLabel,
  failureLine,
  INITIAL_PASSWORD_STEP,
  type PasswordStep,
} from './passwordStep.ts';

const base: LogInResult = {
  ok: false,
  requiresTwoFactor: false,
  twoFactorMethod: 'authenticator',
  twoFactorMethods: ['authenticator'],
  twoFactorSentTo: null,
  twoFactorPhone: null,
};
const asks = (fields: Partial<LogInResult>): LogInResult => ({ ...base, requiresTwoFactor: true, ...fields });
const fails = (error: string): LogInResult => ({ ...base, error });
const inSecondFactor: PasswordStep = { ...INITIAL_PASSWORD_STEP, secondFactor: true, code: '000000', phoneChannels: true };

describe('password step', () => {
  it.each<[string, PasswordStep, LogInResult, Partial<PasswordStep>]>([
    ['authenticator only: no phone channels', INITIAL_PASSWORD_STEP, asks({}), { secondFactor: true, method: 'authenticator', phoneChannels: false }],
    [
      'authenticator and a phone factor',
      INITIAL_PASSWORD_STEP,
      asks({ twoFactorMethods: ['authenticator', 'sms'] }),
      { secondFactor: true, method: 'authenticator', phoneChannels: true },
    ],
    ['whatsapp alone offers the channels', INITIAL_PASSWORD_STEP, asks({ twoFactorMethod: 'whatsapp', twoFactorMethods: ['whatsapp'], twoFactorSentTo: '••• 42' }), { method: 'whatsapp', sentTo: '••• 42', phoneChannels: true }],
    ['a wrong password keeps the step', INITIAL_PASSWORD_STEP, fails('That e-mail address and password do not match.'), { secondFactor: false, failure: 'That e-mail address and password do not match.' }],
    ['a wrong code empties the field and stays', inSecondFactor, fails('That code is not right.'), { secondFactor: true, code: '', failure: 'That code is not right.' }],
    ['no player behind the details', INITIAL_PASSWORD_STEP, fails('errors.noPlayer'), { failure: 'errors.noPlayer' }],
    ['a network failure in the second-factor step', inSecondFactor, fails('errors.network'), { code: '', failure: 'errors.network' }],
  ])('%s', (_case, step, result, expected) => {
    expect(afterAttempt(step, result)).toMatchObject(expected);
  });

  it('leaves the step alone once signed in', () => {
    expect(afterAttempt(inSecondFactor, { ...base, ok: true })).toBe(inSecondFactor);
  });

  it.each<[string, LogInResult, Partial<PasswordStep>]>([
    ['the code went out by SMS', asks({ twoFactorMethod: 'sms', twoFactorSentTo: '••• 89' }), { method: 'sms', sentTo: '••• 89', code: '', failure: null, secondFactor: true }],
    ['a failed request keeps the step and says why', fails('This account has no such second factor.'), { method: 'authenticator', code: '000000', failure: 'This account has no such second factor.' }],
  ])('channel request: %s', (_case, result, expected) => {
    expect(afterChannelRequest(inSecondFactor, 'sms', result)).toMatchObject(expected);
  });

  it.each([
    ['sms', '••• 89', 'logIn.twoFactorSentSms', 'logIn.twoFactorPhoneLabel', 'logIn.twoFactorSendAgain'],
    ['whatsapp', null, 'logIn.twoFactorSentWhatsApp', 'logIn.twoFactorPhoneLabel', 'logIn.twoFactorSendAgain'],
    ['authenticator', null, 'logIn.twoFactorHint', 'logIn.twoFactorLabel', null],
  ] as const)('method %s: hint, label and caption', (method, sentTo, hint, label, caption) => {
    expect(codeHint(method, sentTo).key).toBe(hint);
    expect(codeLabel(method)).toBe(label);
    expect(channelCaption(method, false)).toBe(caption);
  });

  it('names the number the code went to, or nothing', () => {
    expect(codeHint('sms', '••• 89').params).toEqual({ number: '••• 89' });
    expect(codeHint('sms', null).params).toEqual({ number: '' });
    expect(channelCaption('authenticator', true)).toBe('logIn.twoFactorOrPhone');
  });

  it("prefers this attempt's failure over the store's error", () => {
    expect(failureLine('That code is not right.', 'errors.network')).toBe('That code is not right.');
    expect(failureLine(null, 'errors.network')).toBe('errors.network');
    expect(failureLine(null, null)).toBeNull();
  });
});
