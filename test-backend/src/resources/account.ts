import {
  accountsFor,
  isPhoneNumber,
  maskedPhone,
  newRecoveryCodes,
  normalPhone,
  phoneChannelOf,
  requirePassword,
  secondFactorMatches,
  type Account,
  type PhoneChannel,
} from '../accounts.ts';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { hashPassword } from '../passwords.ts';
import type { RequestContext } from '../router.ts';
import { newTotpSecret, totpMatches } from '../totp.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, type Fields } from './fields.ts';
import { placeNamed } from './places.ts';
import type { Resource } from './resource.ts';

const PASSWORD_MIN = 8;
const BIRTH_DATE = /^\d{4}-\d{2}-\d{2}$/;
const BIRTH_TIME = /^([01][0-9]|2[0-3]):[0-5][0-9]$/;
const COUNTRY = /^[A-Z]{2}$/;
const PLACE_MAX = 200;

/** The account status record, as GET /api/mobile/status answers it. */
export function statusOf(player: Player, account: Account): Fields {
  const channel = phoneChannelOf(account);
  const verification = account.verification;
  const optional = (field: string, value: unknown) => (value === null || value === undefined ? {} : { [field]: value });
  return {
    playerId: player.playerId,
    nickname: player.nickname,
    email: account.email,
    hasPassword: account.passwordHash !== null,
    isUnclaimed: account.email === null,
    hasFinishedSetup: account.finishedSetup,
    emailConfirmed: account.emailConfirmed,
    ...optional('pendingEmail', account.pendingEmail),
    twoFactorEnabled: account.twoFactorMethods.length > 0,
    twoFactorMethods: account.twoFactorMethods,
    twoFactorAuthenticator: account.twoFactorMethods.includes('authenticator'),
    ...optional('twoFactorPhoneChannel', channel),
    ...optional('phoneNumber', account.phone),
    phoneNumberConfirmed: account.phoneConfirmed,
    // This backend sends no text message: every phone code is the fixed one.
    phoneVerificationIsTest: true,
    identityVerified: verification.status === 'verified',
    ...optional('identityVerification', verification.status === null ? null : { status: verification.status }),
    ...optional('country', account.country),
    ...optional('birthDate', account.birthDate),
    birthDateCorrected: account.birthDateCorrected,
    ...optional('birthChart', account.birthChart),
    wantsNewsletter: account.wantsNewsletter,
    notifyDirectMessages: account.notifyDirectMessages,
    notifyDirectCalls: account.notifyDirectCalls,
  };
}

function channelOf(body: Fields, field = 'channel'): PhoneChannel {
  const channel = textField(body, field);
  if (channel !== 'sms' && channel !== 'whatsapp') throw new HttpError(400, 'Codes are sent by sms or whatsapp.', 'invalid_channel');
  return channel;
}

/** The key as it is shown to be typed in: groups of four. */
function groupedKey(secret: string): string {
  return secret.replace(/(.{4})(?=.)/g, '$1 ');
}

function checkBirthDate(account: Account, raw: string): void {
  const value = raw.trim();
  if (value === '') {
    account.birthDate = null;
    return;
  }
  const day = new Date(`${value}T00:00:00Z`);
  if (!BIRTH_DATE.test(value) || Number.isNaN(day.getTime()) || day.toISOString().slice(0, 10) !== value) {
    throw new HttpError(400, 'That date does not exist.', 'invalid_birth_date');
  }
  if (day.getTime() > Date.now()) throw new HttpError(400, 'A date of birth cannot lie ahead.', 'invalid_birth_date');
  if (account.birthDate === value) return;
  if (account.birthDate !== null) {
    // One correction, recorded, and no more.
    if (account.birthDateCorrected) throw new HttpError(409, 'The date of birth was corrected once already.', 'birth_date_locked');
    account.birthDateCorrected = true;
  }
  account.birthDate = value;
}

function birthChartOf(value: unknown): Account['birthChart'] {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new HttpError(400, 'birthChart must be an object.', 'invalid_field');
  const chart = value as Fields;
  const time = (textField(chart, 'birthTimeLocal') ?? '').trim();
  const place = (textField(chart, 'birthPlace') ?? '').trim();
  if (time !== '' && !BIRTH_TIME.test(time)) throw new HttpError(400, 'A time of birth is HH:mm.', 'invalid_birth_time');
  if (place.length > PLACE_MAX) throw new HttpError(400, `A place has at most ${PLACE_MAX} characters.`, 'invalid_birth_place');
  const latitude = numberField(chart, 'latitude') ?? null;
  const longitude = numberField(chart, 'longitude') ?? null;
  const timeZoneId = textField(chart, 'timeZoneId') ?? null;
  const located = latitude !== null && longitude !== null && timeZoneId !== null;
  return {
    birthTimeLocal: time,
    birthPlace: place,
    latitude: located ? latitude : null,
    longitude: located ? longitude : null,
    timeZoneId: located ? timeZoneId : null,
    // A place typed without a pick is located by the backend later (a test says when).
    placeResolved: located || place === '',
  };
}

/**
 * The account pages: the status record, account fields, password and e-mail changes, the
 * phone number and its verification, and the second factors. Test drivers:
 * GET /__control/mail and /__control/texts list what would have been sent;
 * POST /__control/mail/confirm {code} opens a confirmation link;
 * POST /__control/accounts/:playerId/locate-place locates a typed birth place now.
 */
export const account: Resource = (router, store, control) => {
  const auth = authFor(store);
  const accounts = accountsFor(store);

  function signedIn(ctx: RequestContext) {
    const player = auth.requireToken(ctx);
    return { player, account: accounts.of(player.playerId) };
  }

  function requirePhoneFactor(account: Account): { phone: string; channel: PhoneChannel } {
    const channel = phoneChannelOf(account);
    if (channel === null || account.phone === null) throw new HttpError(400, 'Codes to your phone are not on.', 'phone_factor_off');
    return { phone: account.phone, channel };
  }

  function turnedOn(account: Account): string[] | undefined {
    // Recovery codes come with the first factor; a second factor keeps the codes there are.
    if (account.twoFactorMethods.length > 1) return undefined;
    account.recoveryCodes = newRecoveryCodes();
    return [...account.recoveryCodes];
  }

  router
    .add('GET', '/api/mobile/status', (ctx) => {
      const { player, account } = signedIn(ctx);
      return { status: 200, body: statusOf(player, account) };
    })
    .add('PATCH', '/api/mobile/account', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      for (const field of ['wantsNewsletter', 'notifyDirectMessages', 'notifyDirectCalls'] as const) {
        const value = booleanField(body, field);
        if (value !== undefined) account[field] = value;
      }
      const country = textField(body, 'country');
      if (country !== undefined) {
        const code = country.trim().toUpperCase();
        if (code !== '' && !COUNTRY.test(code)) throw new HttpError(400, 'A country is an ISO 3166-1 alpha-2 code.', 'invalid_country');
        account.country = code === '' ? null : code;
      }
      const birthDate = textField(body, 'birthDate');
      if (birthDate !== undefined) checkBirthDate(account, birthDate);
      if (body.birthChart !== undefined && body.birthChart !== null) account.birthChart = birthChartOf(body.birthChart);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/account/password', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      requirePassword(account, textField(body, 'currentPassword'));
      const next = textField(body, 'newPassword') ?? '';
      if (next.length < PASSWORD_MIN) throw new HttpError(400, `A password has at least ${PASSWORD_MIN} characters.`, 'password_too_short');
      account.passwordHash = hashPassword(next);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/account/email/change', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const newEmail = requiredText(body, 'newEmail').trim();
      requirePassword(account, textField(body, 'password'));
      if (account.twoFactorMethods.length > 0 && !secondFactorMatches(account, textField(body, 'twoFactorCode') ?? '')) {
        throw new HttpError(400, 'That code is not right.', 'invalid_two_factor_code');
      }
      if (!newEmail.includes('@')) throw new HttpError(400, 'That is not an e-mail address.', 'invalid_email');
      const holder = accounts.byEmail(newEmail);
      if (holder && holder !== account) throw new HttpError(409, 'That e-mail address is already in use.', 'email_taken');
      account.pendingEmail = newEmail;
      accounts.send({ to: newEmail, kind: 'confirm', link: null });
      return { status: 200, body: { pendingEmail: newEmail } };
    })
    .add('POST', '/api/mobile/account/email/resend-confirmation', (ctx) => {
      const { account } = signedIn(ctx);
      if (account.email === null || account.emailConfirmed) throw new HttpError(409, 'Nothing waits for a confirmation.', 'nothing_to_confirm');
      accounts.send({ to: account.email, kind: 'confirm', link: null });
      return { status: 204 };
    })
    .add('POST', '/api/mobile/account/email/cancel-change', (ctx) => {
      const { account } = signedIn(ctx);
      account.pendingEmail = null;
      return { status: 204 };
    })
    .add('POST', '/api/mobile/account/phone/start', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const raw = requiredText(body, 'phoneNumber');
      const channel = channelOf(body);
      if (!isPhoneNumber(raw)) throw new HttpError(400, 'Write the number in international form, with the country code.', 'invalid_phone');
      const phone = normalPhone(raw);
      if (account.phone !== phone) {
        account.phone = phone;
        account.phoneConfirmed = false;
      }
      accounts.text({ to: phone, channel, purpose: 'verify' });
      return { status: 204 };
    })
    .add('POST', '/api/mobile/account/phone/check', (ctx) => {
      const { account } = signedIn(ctx);
      const code = requiredText(jsonBody(ctx), 'code').trim();
      if (account.phone === null) throw new HttpError(400, 'Ask for a code first.', 'no_phone');
      if (code !== account.twoFactorCode) throw new HttpError(400, 'That code is not right.', 'invalid_code');
      account.phoneConfirmed = true;
      return { status: 204 };
    })
    .add('DELETE', '/api/mobile/account/phone', (ctx) => {
      const { account } = signedIn(ctx);
      // Codes to a number that is gone cannot sign anybody in: a number that is the only
      // second factor would take two-factor with it, which only turning it off may do.
      const phoneFactor = account.twoFactorMethods.some((m) => m !== 'authenticator');
      if (phoneFactor && !account.twoFactorMethods.includes('authenticator')) {
        throw new HttpError(409, 'This number is your only second factor. Turn off two-factor first.', 'phone_only_factor');
      }
      account.twoFactorMethods = account.twoFactorMethods.filter((m) => m === 'authenticator');
      if (account.twoFactorMethods.length === 0) account.recoveryCodes = [];
      account.phone = null;
      account.phoneConfirmed = false;
      return { status: 204 };
    })
    .add('POST', '/api/mobile/2fa/setup', (ctx) => {
      const { player, account } = signedIn(ctx);
      const secret = newTotpSecret();
      account.pendingTotpSecret = secret;
      const label = encodeURIComponent(`Vantory:${account.email ?? player.nickname}`);
      return {
        status: 200,
        body: {
          sharedKey: groupedKey(secret),
          authenticatorUri: `otpauth://totp/${label}?secret=${secret}&issuer=Vantory&algorithm=SHA1&digits=6&period=30`,
        },
      };
    })
    .add('POST', '/api/mobile/2fa/enable', (ctx) => {
      const { account } = signedIn(ctx);
      const code = requiredText(jsonBody(ctx), 'code').trim();
      const secret = account.pendingTotpSecret;
      if (secret === null) throw new HttpError(400, 'Set up two-factor first.', 'two_factor_not_set_up');
      if (!totpMatches(secret, code)) throw new HttpError(400, 'That code is not right.', 'invalid_two_factor_code');
      account.pendingTotpSecret = null;
      account.totpSecret = secret;
      if (!account.twoFactorMethods.includes('authenticator')) account.twoFactorMethods.unshift('authenticator');
      const recoveryCodes = turnedOn(account);
      return { status: 200, body: { enabled: true, twoFactorMethods: account.twoFactorMethods, ...(recoveryCodes ? { recoveryCodes } : {}) } };
    })
    .add('POST', '/api/mobile/account/2fa/send', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const factor = requirePhoneFactor(account);
      const channel = body.channel === undefined || body.channel === null ? factor.channel : channelOf(body);
      accounts.text({ to: factor.phone, channel, purpose: 'twoFactor' });
      return { status: 200, body: { sentTo: maskedPhone(factor.phone) } };
    })
    .add('POST', '/api/mobile/account/2fa/phone/start', (ctx) => {
      const { account } = signedIn(ctx);
      const channel = channelOf(jsonBody(ctx));
      if (account.phone === null || !account.phoneConfirmed) throw new HttpError(400, 'Verify a phone number first.', 'phone_not_verified');
      accounts.text({ to: account.phone, channel, purpose: 'twoFactor' });
      return { status: 200, body: { channel, sentTo: maskedPhone(account.phone) } };
    })
    .add('POST', '/api/mobile/account/2fa/phone/enable', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const channel = channelOf(body);
      const code = requiredText(body, 'code').trim();
      if (account.phone === null || !account.phoneConfirmed) throw new HttpError(400, 'Verify a phone number first.', 'phone_not_verified');
      if (code !== account.twoFactorCode) throw new HttpError(400, 'That code is not right.', 'invalid_two_factor_code');
      account.twoFactorMethods = [...account.twoFactorMethods.filter((m) => m === 'authenticator'), channel];
      const recoveryCodes = turnedOn(account);
      return { status: 200, body: recoveryCodes ? { recoveryCodes } : {} };
    })
    .add('POST', '/api/mobile/account/2fa/disable', (ctx) => {
      const { account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const method = textField(body, 'method');
      if (method !== 'authenticator' && method !== 'phone') throw new HttpError(400, 'method is authenticator or phone.', 'invalid_field');
      requirePassword(account, textField(body, 'password'));
      if (!secondFactorMatches(account, textField(body, 'code') ?? '', { recovery: false })) {
        throw new HttpError(400, 'That code is not right.', 'invalid_two_factor_code');
      }
      if (method === 'authenticator') {
        account.twoFactorMethods = account.twoFactorMethods.filter((m) => m !== 'authenticator');
        account.totpSecret = null;
      } else {
        account.twoFactorMethods = account.twoFactorMethods.filter((m) => m === 'authenticator');
      }
      if (account.twoFactorMethods.length === 0) account.recoveryCodes = [];
      return { status: 204 };
    });

  control
    .add('GET', `${CONTROL_PREFIX}/mail`, () => ({ status: 200, body: accounts.state().mail }))
    .add('GET', `${CONTROL_PREFIX}/texts`, () => ({ status: 200, body: accounts.state().texts }))
    .add('POST', `${CONTROL_PREFIX}/mail/confirm`, ({ body }) => {
      const code = requiredText((body ?? {}) as Fields, 'code');
      const mail = accounts.state().mail.find((m) => m.kind === 'confirm' && m.code === code);
      const holder = mail && accounts.all().find((a) => a.pendingEmail === mail.to || (a.email === mail.to && !a.emailConfirmed));
      if (!mail || !holder) throw new HttpError(404, 'No such confirmation.', 'not_found');
      if (holder.pendingEmail === mail.to) {
        holder.email = mail.to;
        holder.pendingEmail = null;
      }
      holder.emailConfirmed = true;
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/accounts/:playerId/locate-place`, ({ params }) => {
      const chart = accounts.of(params.playerId ?? '').birthChart;
      const place = chart ? placeNamed(chart.birthPlace) : undefined;
      if (!chart || !place) throw new HttpError(404, 'No such place to locate.', 'not_found');
      Object.assign(chart, { latitude: place.latitude, longitude: place.longitude, timeZoneId: place.timeZoneId, placeResolved: true });
      return { status: 200, body: { ok: true } };
    });
};
