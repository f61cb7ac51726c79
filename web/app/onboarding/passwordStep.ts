import type { TranslationParams } from '../../i18n/index.ts';
import type { TwoFactorChannel, TwoFactorMethod } from '../../api/players.ts';
import type { LogInResult } from '../../state/auth.tsx';

/** What the password step shows besides the typed password and its busy flags. */
export interface PasswordStep {
  code: string;
  /** The backend accepted the password and wants a second factor; the password field is gone. */
  secondFactor: boolean;
  method: TwoFactorMethod;
  sentTo: string | null;
  /** The account has a phone factor, so a code can be asked for by SMS or WhatsApp. */
  phoneChannels: boolean;
  /** The last attempt's failure: a text key or the server's own words. */
  failure: string | null;
}

export const INITIAL_PASSWORD_STEP: PasswordStep = {
  code: '',
  secondFactor: false,
  method: 'authenticator',
  sentTo: null,
  phoneChannels: false,
  failure: null,
};

const GENERIC = 'errors.generic';

function hasPhoneFactor(methods: readonly TwoFactorMethod[] | undefined): boolean {
  return methods?.some((m) => m === 'sms' || m === 'whatsapp') ?? false;
}

/** After a log-in attempt with the password (and, in the second-factor step, the code). */
export function afterAttempt(step: PasswordStep, result: LogInResult): PasswordStep {
  if (result.requiresTwoFactor) {
    return {
      ...step,
      secondFactor: true,
      method: result.twoFactorMethod ?? 'authenticator',
      sentTo: result.twoFactorSentTo ?? null,
      phoneChannels: hasPhoneFactor(result.twoFactorMethods),
      failure: null,
    };
  }
  if (result.ok) return step;
  // A rejected code is emptied so the next one is typed fresh; the password is kept.
  return { ...step, failure: result.error ?? GENERIC, code: step.secondFactor ? '' : step.code };
}

/** After asking for a code by SMS or WhatsApp. */
export function afterChannelRequest(step: PasswordStep, channel: TwoFactorChannel, result: LogInResult): PasswordStep {
  if (result.requiresTwoFactor) {
    return { ...step, method: result.twoFactorMethod ?? channel, sentTo: result.twoFactorSentTo ?? null, code: '', failure: null };
  }
  if (result.ok) return step;
  return { ...step, failure: result.error ?? GENERIC };
}

export interface Text {
  key: string;
  params?: TranslationParams;
}

/** The line above the code field: where the code comes from. */
export function codeHint(method: TwoFactorMethod, sentTo: string | null): Text {
  const params = { number: sentTo ?? '' };
  if (method === 'sms') return { key: 'logIn.twoFactorSentSms', params };
  if (method === 'whatsapp') return { key: 'logIn.twoFactorSentWhatsApp', params };
  return { key: 'logIn.twoFactorHint' };
}

export function codeLabel(method: TwoFactorMethod): string {
  return method === 'authenticator' ? 'logIn.twoFactorLabel' : 'logIn.twoFactorPhoneLabel';
}

/** The caption over the channel buttons, or null when the buttons are not offered. */
export function channelCaption(method: TwoFactorMethod, phoneChannels: boolean): string | null {
  if (method !== 'authenticator') return 'logIn.twoFactorSendAgain';
  return phoneChannels ? 'logIn.twoFactorOrPhone' : null;
}

/** The one failure line under the fields: this attempt's, else the store's. */
export function failureLine(failure: string | null, storeError: string | null): string | null {
  return failure ?? storeError ?? null;
}
