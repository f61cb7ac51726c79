import { fieldsOf, textOf } from './answer.ts';
import { ApiError, request } from './request.ts';

// Getting back in without the password. None of these calls carries a token.

export type RecoveryChannel = 'email' | 'sms' | 'whatsapp';

export async function startRecovery(identifier: string, channel: RecoveryChannel): Promise<void> {
  await request('/api/mobile/recover/start', { method: 'POST', body: { identifier: identifier.trim(), channel } });
}

/** The account's login address and the token that sets its new password. */
export async function checkRecoveryCode(phoneNumber: string, code: string): Promise<{ email: string; resetToken: string }> {
  const answer = fieldsOf(
    await request('/api/mobile/recover/phone/check', { method: 'POST', body: { phoneNumber: phoneNumber.trim(), code: code.trim() } }),
  );
  const [email, resetToken] = [textOf(answer, 'email'), textOf(answer, 'resetToken')];
  if (email === null || resetToken === null) {
    throw new ApiError('parse', 'The code check answered no address or reset token');
  }
  return { email, resetToken };
}

/** `code` is the reset token of a phone check or the code of the mail's link. */
export async function resetPassword(email: string, code: string, newPassword: string): Promise<void> {
  await request('/api/mobile/recover/reset', { method: 'POST', body: { email: email.trim(), code, newPassword } });
}
