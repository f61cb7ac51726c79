import { randomBytes, randomUUID } from 'node:crypto';
import { authFor, registerAuthControl, type Auth } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import {
  accountsFor,
  DEFAULT_CODE,
  maskedPhone,
  newAccount,
  normalPhone,
  secondFactorMatches,
  TWO_FACTOR_METHODS,
  type Accounts,
  type TwoFactorMethod,
} from '../accounts.ts';
import { hashPassword, passwordMatches } from '../passwords.ts';
import { booleanField, jsonBody, requiredText, textField, type Fields } from './fields.ts';
import type { Resource } from './resource.ts';
import { appSessionsFor } from './sessions.ts';

const EMPTY_GUID = '00000000-0000-0000-0000-000000000000';
const NICKNAME_MIN = 4;
const NICKNAME_MAX = 24;

function checkNickname(raw: string | undefined): string {
  const nickname = (raw ?? '').trim();
  if (nickname.length < NICKNAME_MIN || nickname.length > NICKNAME_MAX) {
    throw new HttpError(400, `A nickname has ${NICKNAME_MIN} to ${NICKNAME_MAX} characters.`, 'invalid_nickname');
  }
  return nickname;
}

function twoFactorMethodsOf(value: unknown): TwoFactorMethod[] {
  if (!Array.isArray(value) || !value.every((m) => TWO_FACTOR_METHODS.includes(m as TwoFactorMethod))) {
    throw new HttpError(400, 'twoFactorMethods must list authenticator, sms or whatsapp', 'invalid_control');
  }
  return value as TwoFactorMethod[];
}

/**
 * Sign-in and the player record: registration, log-in with its second factors (a real
 * authenticator code once one was set up, the fixed phone code, or a recovery code), token
 * renewal, claim, completion, the device ping and the player record. Test drivers add log-in
 * accounts with POST /__control/accounts {email, password, nickname?, twoFactorMethods?,
 * phone?, twoFactorCode?, authenticatorKey?, noPlayer?} → {playerId}; a phone given there
 * counts as verified.
 */
export const players: Resource = (router, store, control) => {
  registerAuthControl(control, store);
  const auth = authFor(store);
  const sessions = appSessionsFor(store);
  const accounts = accountsFor(store);

  router
    .add('POST', '/api/mobile/register', (ctx) => {
      const body = jsonBody(ctx);
      const nickname = checkNickname(textField(body, 'nickname'));
      requiredText(body, 'deviceId');
      const player = auth.createPlayer({ nickname });
      const claimToken = randomBytes(24).toString('base64url');
      accounts.add(newAccount(player.playerId, { claimToken }));
      return {
        status: 200,
        body: {
          uniquePlayerId: player.playerId,
          token: auth.issueToken(player.playerId),
          nickname,
          claimToken,
          gameSessionId: sessions.open(player.playerId).id,
        },
      };
    })
    .add('POST', '/api/mobile/login', (ctx) => logIn(auth, accounts, jsonBody(ctx)))
    .add('POST', '/api/auth', (ctx) => {
      const body = jsonBody(ctx);
      const playerId = requiredText(body, 'uniquePlayerId');
      // A player id is no secret (other members see it): renewal needs one of the player's
      // own tokens as proof. An expired one will do; that is what renewal is for.
      const holder = auth.tokenHolder(ctx);
      if (holder === null || holder !== playerId) {
        throw new HttpError(401, 'Sign in to continue.', 'invalid_token');
      }
      const player = auth.findPlayer(playerId);
      if (!player || player.standing.kind === 'gone') {
        throw new HttpError(400, 'There is no such player.', 'player_not_found');
      }
      return { status: 200, body: { token: auth.issueToken(playerId) } };
    })
    .add('POST', '/api/mobile/claim', (ctx) => {
      const body = jsonBody(ctx);
      const claimToken = requiredText(body, 'claimToken');
      const email = requiredText(body, 'email').trim();
      const password = requiredText(body, 'password');
      const account = accounts.all().find((a) => a.claimToken === claimToken);
      if (!account) throw new HttpError(400, 'This account has already been secured.', 'invalid_claim_token');
      if (booleanField(body, 'agreesToTermsAndPrivacy') !== true) {
        throw new HttpError(400, 'Agree to the terms and the privacy policy first.', 'terms_not_accepted');
      }
      if (accounts.byEmail(email)) throw new HttpError(409, 'That e-mail address is already in use.', 'email_taken');
      Object.assign(account, {
        email,
        emailConfirmed: false,
        passwordHash: hashPassword(password),
        claimToken: null,
        wantsNewsletter: booleanField(body, 'wantsNewsletter') ?? false,
      });
      accounts.send({ to: email, kind: 'confirm', link: null });
      return { status: 200, body: { emailSent: true } };
    })
    .add('POST', '/api/mobile/ping', (ctx) => {
      accounts.state().pings.push(requiredText(jsonBody(ctx), 'deviceId'));
      return { status: 204 };
    })
    .add('POST', '/api/mobile/complete', (ctx) => {
      const account = accounts.of(auth.requireToken(ctx).playerId);
      const wantsNewsletter = booleanField(jsonBody(ctx), 'wantsNewsletter');
      account.finishedSetup = true;
      if (wantsNewsletter !== undefined) account.wantsNewsletter = wantsNewsletter;
      return { status: 204 };
    })
    .add('PUT', '/api/players/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const account = accounts.of(player.playerId);
      if (ctx.params.id !== player.playerId) throw new HttpError(403, 'That is not your player.', 'forbidden');
      const body = jsonBody(ctx);
      const nickname = textField(body, 'nickname');
      if (nickname !== undefined) player.nickname = checkNickname(nickname);
      const imageUrl = textField(body, 'imageUrl');
      if (imageUrl !== undefined) account.imageUrl = imageUrl;
      return { status: 200, body: { uniquePlayerId: player.playerId, nickname: player.nickname, imageUrl: account.imageUrl } };
    })
    .add('POST', '/api/players', (ctx) => {
      const body = jsonBody(ctx);
      const nickname = checkNickname(textField(body, 'nickname'));
      const requested = textField(body, 'uniquePlayerId') ?? EMPTY_GUID;
      const found = requested === EMPTY_GUID ? undefined : auth.findPlayer(requested);
      // Only new players are made here: answering an existing record to an anonymous caller
      // would hand out other members' profiles by id.
      if (found) throw new HttpError(409, 'That player already exists. Sign in instead.', 'player_exists');
      const player = auth.createPlayer({ nickname, ...(requested === EMPTY_GUID ? {} : { playerId: requested }) });
      const account = newAccount(player.playerId, { imageUrl: textField(body, 'imageUrl') ?? null });
      accounts.add(account);
      return { status: 200, body: { uniquePlayerId: player.playerId, nickname, imageUrl: account.imageUrl } };
    });

  control.add('POST', `${CONTROL_PREFIX}/accounts`, ({ body }) => {
    const init = (body ?? {}) as Fields;
    const email = requiredText(init, 'email');
    const password = requiredText(init, 'password');
    const phone = textField(init, 'phone');
    const player = auth.createPlayer({ playerId: randomUUID(), nickname: textField(init, 'nickname') ?? 'Member' });
    accounts.add(
      newAccount(player.playerId, {
        email,
        emailConfirmed: true,
        passwordHash: hashPassword(password),
        finishedSetup: true,
        twoFactorMethods: init.twoFactorMethods === undefined ? [] : twoFactorMethodsOf(init.twoFactorMethods),
        twoFactorCode: textField(init, 'twoFactorCode') ?? DEFAULT_CODE,
        totpSecret: textField(init, 'authenticatorKey') ?? null,
        phone: phone === undefined ? null : normalPhone(phone),
        phoneConfirmed: phone !== undefined,
        noPlayer: booleanField(init, 'noPlayer') ?? false,
      }),
    );
    return { status: 200, body: { playerId: player.playerId } };
  });
};

function logIn(auth: Auth, accounts: Accounts, body: Fields) {
  const email = requiredText(body, 'email').trim();
  const password = requiredText(body, 'password');
  const account = accounts.byEmail(email);
  // Hashed and compared even without an account, so that both refusals take as long.
  if (!passwordMatches(password, account?.passwordHash ?? null) || !account) {
    throw new HttpError(401, 'That e-mail address and password do not match.', 'invalid_credentials');
  }
  const methods = account.twoFactorMethods;
  if (methods.length > 0) {
    const code = textField(body, 'twoFactorCode')?.trim() || textField(body, 'recoveryCode')?.trim();
    const channel = textField(body, 'twoFactorChannel');
    if (!code) {
      if (channel !== undefined && channel !== 'sms' && channel !== 'whatsapp') {
        throw new HttpError(400, 'Codes are sent by sms or whatsapp.', 'invalid_channel');
      }
      if (channel !== undefined && !methods.includes(channel)) {
        throw new HttpError(400, 'This account has no such second factor.', 'channel_not_enabled');
      }
      const sending = channel !== undefined && account.phone !== null;
      if (sending && account.phone !== null) accounts.text({ to: account.phone, channel, purpose: 'twoFactor' });
      return {
        status: 200,
        body: {
          requiresTwoFactor: true,
          twoFactorMethod: channel ?? methods[0],
          twoFactorMethods: methods,
          twoFactorSentTo: sending ? maskedPhone(account.phone) : null,
          twoFactorPhone: maskedPhone(account.phone),
        },
      };
    }
    if (!secondFactorMatches(account, code)) throw new HttpError(401, 'That code is not right.', 'invalid_two_factor_code');
  }
  if (account.noPlayer) return { status: 200, body: {} };
  const player = auth.findPlayer(account.playerId);
  if (!player) return { status: 200, body: {} };
  return {
    status: 200,
    body: { uniquePlayerId: player.playerId, token: auth.issueToken(player.playerId), nickname: player.nickname },
  };
}
