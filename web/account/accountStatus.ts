import type { AccountStatus } from '../api/players.ts';
import type { TwoFactorChannel } from '../api/players.ts';

// What the account pages make of the account status record, which its reader (readAccountStatus)
// has read already: a field of the wrong type is absent there, and each gets its default here.

export interface StoredBirthChart {
  birthTimeLocal: string;
  birthPlace: string;
  timeZoneId: string | null;
  /** False while the backend has not yet located the place. */
  placeResolved: boolean;
}

export interface AccountView {
  isUnclaimed: boolean;
  hasFinishedSetup: boolean;
  email: string;
  emailConfirmed: boolean;
  pendingEmail: string | null;
  twoFactorEnabled: boolean;
  twoFactorAuthenticator: boolean | null;
  twoFactorPhoneChannel: TwoFactorChannel | null;
  twoFactorMethod: 'authenticator' | TwoFactorChannel | null;
  phoneNumber: string | null;
  phoneNumberConfirmed: boolean;
  phoneVerificationIsTest: boolean;
  identityVerified: boolean;
  verificationStatus: string | null;
  country: string | null;
  birthDate: string | null;
  birthDateCorrected: boolean;
  birthChart: StoredBirthChart | null;
  wantsNewsletter: boolean;
  notifyDirectMessages: boolean;
  notifyDirectCalls: boolean;
}

function channel(value: unknown): TwoFactorChannel | null {
  return value === 'sms' || value === 'whatsapp' ? value : null;
}

function birthChartOf(chart: AccountStatus['birthChart']): StoredBirthChart | null {
  if (!chart) return null;
  return {
    birthTimeLocal: chart.birthTimeLocal ?? '',
    birthPlace: chart.birthPlace ?? '',
    timeZoneId: chart.timeZoneId ?? null,
    placeResolved: chart.placeResolved !== false,
  };
}

export function readAccount(status: AccountStatus): AccountView {
  const method = status.twoFactorMethod;
  return {
    isUnclaimed: status.isUnclaimed === true,
    hasFinishedSetup: status.hasFinishedSetup === true,
    email: status.email ?? '',
    emailConfirmed: status.emailConfirmed === true,
    pendingEmail: status.pendingEmail ?? null,
    twoFactorEnabled: status.twoFactorEnabled === true,
    twoFactorAuthenticator: status.twoFactorAuthenticator ?? null,
    twoFactorPhoneChannel: channel(status.twoFactorPhoneChannel),
    twoFactorMethod: method === 'authenticator' ? method : channel(method),
    phoneNumber: status.phoneNumber ?? null,
    phoneNumberConfirmed: status.phoneNumberConfirmed === true,
    phoneVerificationIsTest: status.phoneVerificationIsTest === true,
    identityVerified: status.identityVerified === true,
    verificationStatus: status.identityVerification?.status ?? null,
    country: status.country ?? null,
    birthDate: status.birthDate ?? null,
    birthDateCorrected: status.birthDateCorrected === true,
    birthChart: birthChartOf(status.birthChart),
    wantsNewsletter: status.wantsNewsletter === true,
    // Absent counts as on: the member has not switched them off.
    notifyDirectMessages: status.notifyDirectMessages !== false,
    notifyDirectCalls: status.notifyDirectCalls !== false,
  };
}

export interface SecondFactors {
  on: boolean;
  authenticatorOn: boolean;
  phoneFactorOn: boolean;
  /** The phone factor's channel, or null. */
  phoneChannel: TwoFactorChannel | null;
  /** A verified number that codes can go to. */
  phoneUsable: boolean;
}

/**
 * The second factors as the security screens derive them. An older status names one
 * `twoFactorMethod` instead of the two fields; it is read only where they are absent.
 * The e-mail screen reads the two fields alone (`legacy` false).
 */
export function secondFactors(view: AccountView, { legacy = true } = {}): SecondFactors {
  const on = view.twoFactorEnabled;
  const oldMethod = legacy ? view.twoFactorMethod : null;
  const authenticator =
    view.twoFactorAuthenticator ?? (legacy ? oldMethod !== 'sms' && oldMethod !== 'whatsapp' : false);
  const phoneChannel =
    view.twoFactorPhoneChannel ?? (legacy && (oldMethod === 'sms' || oldMethod === 'whatsapp') ? oldMethod : null);
  return {
    on,
    authenticatorOn: on && authenticator,
    phoneFactorOn: on && phoneChannel !== null,
    phoneChannel: on ? phoneChannel : null,
    phoneUsable: view.phoneNumberConfirmed && !!view.phoneNumber,
  };
}

/**
 * The state line of the account page's two-factor card, as a text key and the number it names;
 * a status that names no number says where the codes go without one.
 */
export function twoFactorLine(view: AccountView): { key: string; number: string } {
  const number = view.phoneNumber ?? '';
  if (!view.twoFactorEnabled) return { key: 'app.account.twoFactorOff', number };
  const factors = secondFactors(view);
  if (factors.authenticatorOn) {
    return { key: factors.phoneFactorOn && number !== '' ? 'app.account.twoFactorOnBoth' : 'app.account.twoFactorOn', number };
  }
  if (factors.phoneChannel !== null && number === '') return { key: 'app.account.twoFactorOnPhone', number };
  if (factors.phoneChannel === 'sms') return { key: 'app.account.twoFactorOnSms', number };
  if (factors.phoneChannel === 'whatsapp') return { key: 'app.account.twoFactorOnWhatsApp', number };
  return { key: 'app.account.twoFactorOn', number };
}

/**
 * What removing the phone number does to two-factor, or null when codes to it sign nobody in:
 * with the authenticator on, the authenticator alone signs in after it; as the only second
 * factor, the number cannot go before two-factor is turned off (the backend refuses).
 */
export function phoneRemovalFactorKey(view: AccountView): string | null {
  const factors = secondFactors(view);
  if (!factors.phoneFactorOn) return null;
  return factors.authenticatorOn ? 'app.account.phoneRemoveKeepsAuthenticator' : 'app.account.phoneRemoveOnlyFactor';
}

/** The line of the account page's verification card. */
export function verificationLineKey(view: AccountView): string {
  if (view.identityVerified) return 'app.account.verifiedYes';
  if (view.verificationStatus === 'started') return 'app.account.verification.checking';
  if (view.verificationStatus === 'needs_review') return 'app.account.verification.review';
  return 'app.account.verifiedNo';
}
