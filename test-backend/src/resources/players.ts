import { randomBytes, randomUUID } from 'node:crypto';
import { authFor, registerAuthControl, type Auth } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { hashPassword, passwordMatches } from '../passwords.ts';
import type { RequestContext } from '../router.ts';
import type { MemoryStore } from '../store.ts';
import { booleanField, jsonBody, requiredText, textField, type Fields } from './fields.ts';
import type { Resource } from './resource.ts';
import { appSessionsFor } from './sessions.ts';

const EMPTY_GUID = '00000000-0000-0000-0000-000000000000';
const NICKNAME_MIN = 4;
const NICKNAME_MAX = 24;
const TWO_FACTOR_METHODS = ['authenticator', 'sms', 'whatsapp'] as const;
/** The code that every second factor of this backend accepts unless a test sets another. */
const DEFAULT_CODE = '123456';

type TwoFactorMethod = (typeof TWO_FACTOR_METHODS)[number];

interface Account {
  playerId: string;
  imageUrl: string | null;
  email: string | null;
  /** The salted hash of the password, never the password itself. */
  passwordHash: string | null;
  claimToken: string | null;
  finishedSetup: boolean;
  twoFactorMethods: TwoFactorMethod[];
  twoFactorCode: string;
  phone: string | null;
  /** The details are right but no player stands behind them (an unfinished web sign-up). */
  noPlayer: boolean;
  pendingTwoFactorSecret: string | null;
}

interface AccountState {
  accounts: Map<string, Account>;
  pings: string[];
}

function newAccount(playerId: string, init: Partial<Account> = {}): Account {
  return {
    playerId,
    imageUrl: null,
    email: null,
    passwordHash: null,
    claimToken: null,
    finishedSetup: false,
    twoFactorMethods: [],
    twoFactorCode: DEFAULT_CODE,
    phone: null,
    noPlayer: false,
    pendingTwoFactorSecret: null,
    ...init,
  };
}

function maskedPhone(phone: string | null): string | null {
  return phone === null ? null : `••• ${phone.slice(-2)}`;
}

function sameEmail(a: string | null, b: string): boolean {
  return a !== null && a.toLowerCase() === b.toLowerCase();
}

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
 * Sign-in and the player record: registration, log-in with its second factors, token
 * renewal, claim, status, completion, two-factor set-up, the device ping and the player
 * record. Test drivers add log-in accounts with POST /__control/accounts {email, password,
 * nickname?, twoFactorMethods?, phone?, twoFactorCode?, noPlayer?} → {playerId}.
 */
export const players: Resource = (router, store, control) => {
  registerAuthControl(control, store);
  const auth = authFor(store);
  const sessions = appSessionsFor(store);
  const state = store.slice<AccountState>('accounts', () => ({ accounts: new Map(), pings: [] }));

  function accountOf(playerId: string): Account {
    let account = state().accounts.get(playerId);
    if (!account) {
      // Players made through the token control get their account on first use.
      account = newAccount(playerId);
      state().accounts.set(playerId, account);
    }
    return account;
  }

  function signedIn(ctx: RequestContext) {
    const player = auth.requireToken(ctx);
    return { player, account: accountOf(player.playerId) };
  }

  router
    .add('POST', '/api/mobile/register', (ctx) => {
      const body = jsonBody(ctx);
      const nickname = checkNickname(textField(body, 'nickname'));
      requiredText(body, 'deviceId');
      const player = auth.createPlayer({ nickname });
      const claimToken = randomBytes(24).toString('base64url');
      state().accounts.set(player.playerId, newAccount(player.playerId, { claimToken }));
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
    .add('POST', '/api/mobile/login', (ctx) => logIn(auth, state().accounts, jsonBody(ctx)))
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
      const account = [...state().accounts.values()].find((a) => a.claimToken === claimToken);
      if (!account) throw new HttpError(400, 'This account has already been secured.', 'invalid_claim_token');
      if (booleanField(body, 'agreesToTermsAndPrivacy') !== true) {
        throw new HttpError(400, 'Agree to the terms and the privacy policy first.', 'terms_not_accepted');
      }
      if ([...state().accounts.values()].some((a) => sameEmail(a.email, email))) {
        throw new HttpError(409, 'That e-mail address is already in use.', 'email_taken');
      }
      Object.assign(account, { email, passwordHash: hashPassword(password), claimToken: null });
      return { status: 200, body: { emailSent: true } };
    })
    .add('POST', '/api/mobile/ping', (ctx) => {
      state().pings.push(requiredText(jsonBody(ctx), 'deviceId'));
      return { status: 204 };
    })
    .add('POST', '/api/mobile/complete', (ctx) => {
      const { account } = signedIn(ctx);
      jsonBody(ctx);
      account.finishedSetup = true;
      return { status: 204 };
    })
    .add('GET', '/api/mobile/status', (ctx) => {
      const { player, account } = signedIn(ctx);
      return {
        status: 200,
        body: {
          playerId: player.playerId,
          nickname: player.nickname,
          email: account.email,
          hasPassword: account.passwordHash !== null,
          isUnclaimed: account.email === null,
          hasFinishedSetup: account.finishedSetup,
          twoFactorEnabled: account.twoFactorMethods.length > 0,
          twoFactorMethods: account.twoFactorMethods,
          phoneNumber: account.phone,
        },
      };
    })
    .add('POST', '/api/mobile/2fa/setup', (ctx) => {
      const { player, account } = signedIn(ctx);
      const secret = randomBytes(10).toString('hex').toUpperCase();
      account.pendingTwoFactorSecret = secret;
      const label = encodeURIComponent(account.email ?? player.nickname);
      return {
        status: 200,
        body: { secret, otpauthUri: `otpauth://totp/Vantory:${label}?secret=${secret}&issuer=Vantory` },
      };
    })
    .add('POST', '/api/mobile/2fa/enable', (ctx) => {
      const { account } = signedIn(ctx);
      const code = requiredText(jsonBody(ctx), 'code').trim();
      if (account.pendingTwoFactorSecret === null) throw new HttpError(400, 'Set up two-factor first.', 'two_factor_not_set_up');
      if (code !== account.twoFactorCode) throw new HttpError(400, 'That code is not right.', 'invalid_two_factor_code');
      account.pendingTwoFactorSecret = null;
      if (!account.twoFactorMethods.includes('authenticator')) account.twoFactorMethods.unshift('authenticator');
      return { status: 200, body: { enabled: true, twoFactorMethods: account.twoFactorMethods } };
    })
    .add('PUT', '/api/players/:id', (ctx) => {
      const { player, account } = signedIn(ctx);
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
      state().accounts.set(player.playerId, account);
      return { status: 200, body: { uniquePlayerId: player.playerId, nickname, imageUrl: account.imageUrl } };
    });

  control.add('POST', `${CONTROL_PREFIX}/accounts`, ({ body }) => {
    const init = (body ?? {}) as Fields;
    const email = requiredText(init, 'email');
    const password = requiredText(init, 'password');
    const player = auth.createPlayer({ playerId: randomUUID(), nickname: textField(init, 'nickname') ?? 'Member' });
    state().accounts.set(
      player.playerId,
      newAccount(player.playerId, {
        email,
        passwordHash: hashPassword(password),
        finishedSetup: true,
        twoFactorMethods: init.twoFactorMethods === undefined ? [] : twoFactorMethodsOf(init.twoFactorMethods),
        twoFactorCode: textField(init, 'twoFactorCode') ?? DEFAULT_CODE,
        phone: textField(init, 'phone') ?? null,
        noPlayer: booleanField(init, 'noPlayer') ?? false,
      }),
    );
    return { status: 200, body: { playerId: player.playerId } };
  });
};

function logIn(auth: Auth, accounts: Map<string, Account>, body: Fields) {
  const email = requiredText(body, 'email').trim();
  const password = requiredText(body, 'password');
  const account = [...accounts.values()].find((a) => sameEmail(a.email, email));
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
    if (code !== account.twoFactorCode) throw new HttpError(401, 'That code is not right.', 'invalid_two_factor_code');
  }
  if (account.noPlayer) return { status: 200, body: {} };
  const player = auth.findPlayer(account.playerId);
  if (!player) return { status: 200, body: {} };
  return {
    status: 200,
    body: { uniquePlayerId: player.playerId, token: auth.issueToken(player.playerId), nickname: player.nickname },
  };
}
