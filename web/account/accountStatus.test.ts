import { describe, expect, it } from 'vitest';
import { t } from '../i18n/index.ts';
import { readAccount, twoFactorLine } from './accountStatus.ts';

describe("the two-factor card's line", () => {
  const line = (fields: Parameters<typeof readAccount>[0]) => {
    const { key, number } = twoFactorLine(readAccount({ twoFactorEnabled: true, ...fields }));
    return t(key, { number });
  };

  it.each([
    ['both factors', { twoFactorAuthenticator: true, twoFactorPhoneChannel: 'sms', phoneNumber: '+4930123' }, 'On. Your authenticator signs you in; a code to +4930123 is the fallback.'],
    ['both factors, no number', { twoFactorAuthenticator: true, twoFactorPhoneChannel: 'sms' }, 'On. A code from your authenticator is needed to sign in.'],
    ['codes by SMS', { twoFactorAuthenticator: false, twoFactorPhoneChannel: 'sms', phoneNumber: '+4930123' }, 'On. A code by SMS to +4930123 is needed to sign in.'],
    ['codes by SMS, no number', { twoFactorAuthenticator: false, twoFactorPhoneChannel: 'sms' }, 'On. A code to your phone is needed to sign in.'],
    ['codes on WhatsApp, no number', { twoFactorAuthenticator: false, twoFactorPhoneChannel: 'whatsapp' }, 'On. A code to your phone is needed to sign in.'],
    ['off', { twoFactorEnabled: false, phoneNumber: '+4930123' }, 'Off. Your password alone signs you in.'],
  ])('%s', (_label, fields, text) => {
    expect(line(fields)).toBe(text);
  });
});
