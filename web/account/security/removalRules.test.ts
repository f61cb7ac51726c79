import { describe, expect, it } from 'vitest';
import type { SecondFactors } from '../accountStatus.ts';
import { removalOf, type Factor } from './removalRules.ts';

const factors = (authenticatorOn: boolean, phoneFactorOn: boolean): SecondFactors => ({
  on: authenticatorOn || phoneFactorOn,
  authenticatorOn,
  phoneFactorOn,
  phoneChannel: phoneFactorOn ? 'sms' : null,
  phoneUsable: true,
});

describe('turning one factor off', () => {
  it.each<[Factor, boolean, boolean, Record<string, unknown>]>([
    // The authenticator while the phone is on: confirmed with a code sent to the phone.
    ['app', true, true, { last: false, phoneRow: true, codeLabelKey: 'app.account.twoFactorPhoneCode', titleKey: 'app.account.twoFactorOffApp' }],
    ['app', true, false, { last: true, phoneRow: false, codeLabelKey: 'app.account.twoFactorCode', titleKey: 'app.account.twoFactorOffTitle' }],
    // The phone while the authenticator is on: confirmed from the authenticator, nothing sent.
    ['phone', true, true, { last: false, phoneRow: false, codeLabelKey: 'app.account.twoFactorCode', bodyKey: 'app.account.twoFactorOffPhoneBody' }],
    ['phone', false, true, { last: true, phoneRow: true, codeLabelKey: 'app.account.twoFactorPhoneCode', method: 'phone' }],
  ])('%s with authenticator %s and phone %s', (factor, authenticator, phone, expected) => {
    expect(removalOf(factor, factors(authenticator, phone))).toMatchObject(expected);
  });
});
