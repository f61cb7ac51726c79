import { always, oneOf, shape, text, texts, type Fields } from './answer.ts';
import type { TwoFactorChannel } from './players.ts';
import { request } from './request.ts';

// The member's account under /api/mobile/account: its fields, the password and login
// e-mail, the phone number and the phone as a second factor.

export interface BirthChartUpdate {
  birthTimeLocal: string;
  birthPlace: string;
  /** Only for a place picked from the search: its coordinates and zone, all three together. */
  latitude?: number;
  longitude?: number;
  timeZoneId?: string;
}

export interface AccountUpdate {
  wantsNewsletter?: boolean;
  notifyDirectMessages?: boolean;
  notifyDirectCalls?: boolean;
  /** null clears the date. */
  birthDate?: string | null;
  birthChart?: BirthChartUpdate;
  /** An ISO 3166-1 alpha-2 code; null clears it. */
  country?: string | null;
}

export type TwoFactorRemoval = 'authenticator' | 'phone';

export const readEmailChange = always(shape({ pendingEmail: text }));

/** Where a code went, and over which channel. */
export const readCodeSent = always(shape({ sentTo: text, channel: oneOf(['sms', 'whatsapp'] as const) }));

/** What turning the phone factor on answers: its one-time codes. */
export const readEnabledFactor = always(shape({ recoveryCodes: texts }));

/** Sends only the fields given; a cleared date or country goes as the empty text. */
export async function updateAccount(token: string, changes: AccountUpdate): Promise<void> {
  const body: Fields = {};
  for (const [field, value] of Object.entries(changes)) {
    if (value === undefined) continue;
    body[field] = value === null && (field === 'birthDate' || field === 'country') ? '' : value;
  }
  await request('/api/mobile/account', { method: 'PATCH', token, body });
}

export async function changePassword(token: string, currentPassword: string, newPassword: string): Promise<void> {
  await request('/api/mobile/account/password', { method: 'POST', token, body: { currentPassword, newPassword } });
}

export async function requestEmailChange(
  token: string,
  change: { newEmail: string; password: string; twoFactorCode?: string },
): Promise<{ pendingEmail: string | null }> {
  const body: Fields = { newEmail: change.newEmail, password: change.password };
  if (change.twoFactorCode !== undefined) body.twoFactorCode = change.twoFactorCode;
  return readEmailChange(await request('/api/mobile/account/email/change', { method: 'POST', token, body }));
}

export async function resendConfirmationEmail(token: string): Promise<void> {
  await request('/api/mobile/account/email/resend-confirmation', { method: 'POST', token });
}

export async function cancelEmailChange(token: string): Promise<void> {
  await request('/api/mobile/account/email/cancel-change', { method: 'POST', token });
}

export async function disableTwoFactor(token: string, removal: { password: string; code: string; method: TwoFactorRemoval }): Promise<void> {
  await request('/api/mobile/account/2fa/disable', { method: 'POST', token, body: removal });
}

export async function startPhoneVerification(token: string, phoneNumber: string, channel: TwoFactorChannel): Promise<void> {
  await request('/api/mobile/account/phone/start', { method: 'POST', token, body: { phoneNumber, channel } });
}

export async function checkPhoneVerification(token: string, code: string): Promise<void> {
  await request('/api/mobile/account/phone/check', { method: 'POST', token, body: { code } });
}

export async function removePhoneNumber(token: string): Promise<void> {
  await request('/api/mobile/account/phone', { method: 'DELETE', token });
}

/** Without a channel the backend sends over the phone factor's own channel. */
export async function sendTwoFactorCode(token: string, channel?: TwoFactorChannel): Promise<{ sentTo: string | null }> {
  const answer = await request('/api/mobile/account/2fa/send', { method: 'POST', token, body: channel === undefined ? {} : { channel } });
  return { sentTo: readCodeSent(answer).sentTo };
}

export async function startPhoneTwoFactor(
  token: string,
  channel: TwoFactorChannel,
): Promise<{ channel: TwoFactorChannel; sentTo: string | null }> {
  const answer = readCodeSent(await request('/api/mobile/account/2fa/phone/start', { method: 'POST', token, body: { channel } }));
  return { channel: answer.channel ?? channel, sentTo: answer.sentTo };
}

export async function enablePhoneTwoFactor(token: string, channel: TwoFactorChannel, code: string): Promise<{ recoveryCodes: string[] | null }> {
  const answer = await request('/api/mobile/account/2fa/phone/enable', { method: 'POST', token, body: { channel, code: code.trim() } });
  return { recoveryCodes: recoveryCodesOf(readEnabledFactor(answer)) };
}

/** The one-time codes of an answer that turned a factor on (as its reader read them); null when it carries none. */
export function recoveryCodesOf({ recoveryCodes }: { recoveryCodes: string[] }): string[] | null {
  return recoveryCodes.length > 0 ? recoveryCodes : null;
}
