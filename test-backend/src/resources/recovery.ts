import { accountsFor, isPhoneNumber, newCode, normalPhone, type PhoneChannel } from '../accounts.ts';
import { HttpError } from '../http.ts';
import { hashPassword } from '../passwords.ts';
import { jsonBody, requiredText, textField } from './fields.ts';
import type { Resource } from './resource.ts';

const PASSWORD_MIN = 6;

/**
 * Getting back in without the password: a reset link by mail (the link's code), or a code by
 * text message to a verified number, which answers the login address and a reset token.
 * None of these calls tells whether an address or a number has an account.
 */
export const recovery: Resource = (router, store) => {
  const accounts = accountsFor(store);
  // Read per call: a reset of the backend replaces the maps.
  const resetCodes = () => accounts.state().resetCodes;
  const recoveryTexts = () => accounts.state().recoveryTexts;

  router
    .add('POST', '/api/mobile/recover/start', (ctx) => {
      const body = jsonBody(ctx);
      const identifier = requiredText(body, 'identifier').trim();
      const channel = textField(body, 'channel');
      if (channel === 'email') {
        const holder = accounts.byEmail(identifier);
        if (holder?.email) resetCodes().set(accounts.send({ to: holder.email, kind: 'reset', link: null }), holder.playerId);
        return { status: 204 };
      }
      if (channel !== 'sms' && channel !== 'whatsapp') throw new HttpError(400, 'channel is email, sms or whatsapp.', 'invalid_channel');
      if (!isPhoneNumber(identifier)) throw new HttpError(400, 'That is not a phone number.', 'invalid_phone');
      const holder = accounts.byVerifiedPhone(identifier);
      if (holder?.phone) {
        recoveryTexts().set(holder.phone, holder.playerId);
        accounts.text({ to: holder.phone, channel: channel as PhoneChannel, purpose: 'recovery' });
      }
      return { status: 204 };
    })
    .add('POST', '/api/mobile/recover/phone/check', (ctx) => {
      const body = jsonBody(ctx);
      const phone = normalPhone(requiredText(body, 'phoneNumber'));
      const code = requiredText(body, 'code').trim();
      const playerId = recoveryTexts().get(phone);
      const holder = playerId === undefined ? undefined : accounts.of(playerId);
      if (!holder?.email || !holder.phoneConfirmed || holder.phone !== phone || code !== holder.twoFactorCode) {
        throw new HttpError(400, 'That code is not right, or it has expired.', 'invalid_code');
      }
      recoveryTexts().delete(phone);
      const resetToken = newCode();
      resetCodes().set(resetToken, holder.playerId);
      return { status: 200, body: { email: holder.email, resetToken } };
    })
    .add('POST', '/api/mobile/recover/reset', (ctx) => {
      const body = jsonBody(ctx);
      const email = requiredText(body, 'email').trim();
      const code = requiredText(body, 'code').trim();
      const newPassword = textField(body, 'newPassword') ?? '';
      const playerId = resetCodes().get(code);
      const holder = playerId === undefined ? undefined : accounts.of(playerId);
      if (!holder || holder.email === null || holder.email.toLowerCase() !== email.toLowerCase()) {
        throw new HttpError(400, 'This reset is not valid any more. Ask for a new one.', 'invalid_reset');
      }
      if (newPassword.length < PASSWORD_MIN) {
        throw new HttpError(400, `A password has at least ${PASSWORD_MIN} characters.`, 'password_too_short');
      }
      resetCodes().delete(code);
      holder.passwordHash = hashPassword(newPassword);
      return { status: 204 };
    });
};
