import { answerOf, key, shape, text } from './answer.ts';
import { request } from './request.ts';

// Getting back in without the password. None of these calls carries a token.

export type RecoveryChannel = 'email' | 'sms' | 'whatsapp';

export async function startRecovery(identifier: string, channel: RecoveryChannel): Promise<void> {
  await request('/api/mobile/recover/start', { method: 'POST', body: { identifier: identifier.trim(), channel } });
}

/** The account's login address and the token that sets its new password: without either it is no answer. */
export const readRecoveryCheck = shape({ email: key(text), resetToken: key(text) });

/** The account's login address and the token that sets its new password. */
export async function checkRecoveryCode(phoneNumber: string, code: string): Promise<{ email: string; resetToken: string }> {
  const answer = await request('/api/mobile/recover/phone/check', { method: 'POST', body: { phoneNumber: phoneNumber.trim(), code: code.trim() } });
  return answerOf(readRecoveryCheck, answer, 'a code check');
}

/** `code` is the reset token of a phone check or the code of the mail's link. */
export async function resetPassword(email: string, code: string, newPassword: string): Promise<void> {
  await request('/api/mobile/recover/reset', { method: 'POST', body: { email: email.trim(), code, newPassword } });
}
